// Times the track diagram's build (both passes over the points, statistics, nodes and
// repaint) for 100,000 and 1,000,000 points. Offscreen; not run by CI.
//   track_diagram_bench [points ...]
#include "NullDataFormHost.h"

#include "diagram/Diagram.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"
#include "ui/FormMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using NullHost = testsupport::NullDataFormHost;

// Appends n records as text: latitude and longitude on a circle of radius 0.01 degrees, with
// longitude drifting 1e-6 per point, and elevation 300±50 with one decimal. Times are one second
// apart and wrap every 86,400 points. Fields other than these four stay empty.
void fill(track::TrackDataSet &points, int n) {
    const int fields = points.fields().size();
    const int lat = points.fieldIndex(QStringLiteral("lat"));
    const int lon = points.fieldIndex(QStringLiteral("lon"));
    const int ele = points.fieldIndex(QStringLiteral("ele"));
    const int time = points.fieldIndex(QStringLiteral("time"));
    QVector<QByteArray> values(fields);
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.0001;
        values[lat] = QByteArray::number(41.3 + 0.01 * std::sin(a), 'f', 7);
        values[lon] = QByteArray::number(2.1 + 0.01 * std::cos(a) + i * 1e-6, 'f', 7);
        values[ele] = QByteArray::number(300 + 50 * std::sin(a * 3), 'f', 1);
        // Example: i = 3725 gives s = 3725, so the time is 01:02:05Z.
        const int s = i % 86400;
        values[time] = QByteArrayLiteral("2024-05-01T") +
                       QByteArray::number(s / 3600).rightJustified(2, '0') + ':' +
                       QByteArray::number(s / 60 % 60).rightJustified(2, '0') + ':' +
                       QByteArray::number(s % 60).rightJustified(2, '0') + 'Z';
        points.appendRecordUtf8(values);
    }
}

} // namespace

// Each size gets a fresh window and data form. The globals FMain and FormData point at them only
// for that run.
int main(int argc, char **argv) {
    qputenv("VORTELAN_UPDATE_HOST", "127.0.0.1:1"); // the window's update check stays here
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Points the program's own file into the temporary folder for the run.
    platform::setProgramFileOverride(folder.path() + QStringLiteral("/Vortelan"));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLatin1(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    for (int n : sizes) {
        TFMain window;
        FMain = &window;
        window.setTipoRuta(TFMain::trLineas);
        NullHost host;
        TFormData form(host);
        FormData = &form;
        form.cdsPoints.setDataSetField(nullptr, -1);
        form.cdsPoints.open();
        fill(form.cdsPoints, n);
        QElapsedTimer clock;
        clock.start();
        // Only the diagram build is timed; filling the points happens before the clock starts.
        window.CrearGraficoRuta();
        std::printf("%8d points: CrearGraficoRuta %lld ms, %d objects, %d m\n", n,
                    static_cast<long long>(clock.elapsed()), window.sgTrack->objectCount(),
                    window.DistanciaTotal);
        // The globals are cleared before the window and the form go out of scope at the end of the
        // loop body.
        FormData = nullptr;
        FMain = nullptr;
    }
    return 0;
}
