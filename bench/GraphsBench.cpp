// Times the altitude and speed graphs and the profile chart of the main window with a track
// of 100,000 and 1,000,000 points: both graph builds, one re-spread of each graph line, one
// indicator move and the profile fill. Offscreen; not run by CI.
//   graphs_bench [points ...]
#include "NullDataFormHost.h"

#include "widgets/Application.h"
#include "diagram/Diagram.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"
#include "ui/FormMain.h"
#include "ui/TrackNode.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using QuietHost = testsupport::NullDataFormHost;

double ms(QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

// Builds n synthetic nodes in a local diagram, with matching elevation rows in cdsPoints, and sets
// the window's maxima and total distance. It then times the two graph builds, both re-spreads, one
// indicator move to the middle point and the profile. pList is cleared at the end, before the
// local diagram that created its nodes goes out of scope.
void run(TFMain &w, TFormData &form, int n) {
    diagram::Diagram nodes;
    nodes.reserve(n);
    w.pList->clear();
    w.pList->reserve(n);
    form.cdsTrack.close();
    form.cdsTrack.open();
    form.cdsTrack.appendRecord({});
    form.cdsPoints.open();
    double highest = 0, fastest = 0;
    for (int i = 0; i < n; ++i) {
        auto *node = nodes.create<TTrackNode>();
        // Elevation swings between 500 and 1100 with a period of about 31,400 points. Speed swings
        // between 4 and 20 with a period of about 4,400, so both graphs have many turns at a
        // million points.
        const double e = 800 + 300 * std::sin(i / 5000.0);
        const double v = 12 + 8 * std::sin(i / 700.0);
        node->setElevacion(e);
        node->setVelocidadInstant(v);
        highest = std::max(highest, e);
        fastest = std::max(fastest, v);
        w.pList->append(node);
        form.cdsPoints.appendRecord({QStringLiteral("0"), QStringLiteral("0"), QString::number(e)});
    }
    w.AlturaMaxima = highest;
    w.VelocidadMaxima = fastest;
    // Three units per point: 1,000,000 points give 3,000,000.
    w.DistanciaTotal = n * 3;
    w.sgAltura->clear();
    w.sgVelocidad->clear();

    QElapsedTimer t;
    t.start();
    w.CrearGraficoAltura();
    w.CrearGraficoVelocidad();
    const double build = ms(t);
    t.restart();
    w.AjustarGraficoAncho(w.sgVelocidad);
    w.AjustarGraficoAncho(w.sgAltura);
    const double spread = ms(t);
    t.restart();
    w.MarcarPuntoGraficos(n / 2);
    const double mark = ms(t);
    t.restart();
    w.PintarPerfil();
    const double profile = ms(t);
    std::printf("%8d points: graphs %.1f ms, re-spread %.1f ms, indicators %.3f ms, "
                "profile %.1f ms\n",
                n, build, spread, mark, profile);
    w.pList->clear();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("VORTELAN_UPDATE_HOST", "127.0.0.1:1"); // the window's update check stays here
    qputenv("QT_QPA_PLATFORM", "offscreen");
    widgets::Application app(argc, argv);
    QTemporaryDir folder;
    platform::setProgramFileOverride(folder.path() + QStringLiteral("/Vortelan"));
    TFMain w;
    // FMain and FormData point at these locals for the whole run and are reset to null before the
    // locals are destroyed on return.
    FMain = &w;
    w.resize(1200, 800);
    QuietHost host;
    TFormData form(host);
    form.cdsTrack.setProvider(nullptr);
    FormData = &form;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    for (int n : sizes)
        run(w, form, n);
    FormData = nullptr;
    FMain = nullptr;
    return 0;
}
