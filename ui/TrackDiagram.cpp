// The track diagram: its build from the point records and its styling.
#include "ui/FormMain.h"

#include "lang/Language.h"
#include "lang/Messages.h"
#include "platform/Errors.h"
#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "platform/BulkMemory.h"
#include "platform/FormatSettings.h"
#include "track/FormData.h"
#include "track/Procedures.h"
#include "track/RouteStatistics.h"
#include "ui/MessageTexts.h"
#include "ui/PointValuesReader.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QLayout>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;

QColor toQColor(TColor c) {
    return widgets::ColorBox::toQColor(c);
}

/// Handles pending events and advances the progress bar now and then, not per record: a
/// million points must not pay for a million event loops.
class BuildProgress {
public:
    explicit BuildProgress(QProgressBar *bar) : m_bar(bar), m_position(bar->value()) {
        m_clock.start();
    }
    void step() {
        ++m_position;
        if ((++m_steps & 255) == 0 && m_clock.elapsed() >= 50)
            flush();
    }
    void advance(int steps) {
        m_position += steps;
        if (m_clock.elapsed() >= 50)
            flush();
    }
    void flush() {
        m_bar->setValue(m_position);
        QCoreApplication::processEvents();
        m_clock.restart();
    }

private:
    QProgressBar *m_bar;
    int m_position;
    unsigned m_steps = 0;
    QElapsedTimer m_clock;
};

/// Column numbers of the point fields the build reads.
struct PointColumns {
    int lat, lon, ele, time;

    explicit PointColumns(const track::TrackDataSet &points)
        : lat(points.fieldIndex(QStringLiteral("lat"))),
          lon(points.fieldIndex(QStringLiteral("lon"))),
          ele(points.fieldIndex(QStringLiteral("ele"))),
          time(points.fieldIndex(QStringLiteral("time"))) {}
};

double readNumber(const track::TrackDataSet &points, int field) {
    return track::leerDecimal(points.valueView(points.recNo(), field));
}

// A coordinate of the current point, or the error that names the point when it lies outside
// the globe: past an int of diagram units it would not even scale.
double readCoordinate(const track::TrackDataSet &points, int field, bool latitude) {
    const double degrees = readNumber(points, field);
    if (latitude ? track::latitudValida(degrees) : track::longitudValida(degrees))
        return degrees;
    const std::string_view text = points.valueView(points.recNo(), field);
    const QString message = lang::message(latitude ? QStringLiteral("_STR_MI_BADLATITUDE")
                                                   : QStringLiteral("_STR_MI_BADLONGITUDE"));
    throw platform::ConvertError(
        lang::fillPlaceholders(message, {QString::number(points.recNo() + 1),
                                         QString::fromUtf8(text.data(), int(text.size()))}));
}

// Reads the records in order for the error that names the first point with a coordinate
// that is not a number on the globe.
[[noreturn]] void throwFirstBadCoordinate(track::TrackDataSet &points, const PointColumns &column) {
    for (points.first(); !points.eof(); points.next()) {
        readCoordinate(points, column.lat, true);
        readCoordinate(points, column.lon, false);
    }
    throw std::logic_error("the point records changed while they were read");
}

} // namespace

namespace {

// A page that was never shown has neither the size of the page control's pages nor laid-out
// children, and the views fit themselves to their sizes while they are built: give the page the
// size it will be shown at and lay it out, parents before children.
void layOutPage(QWidget *page) {
    if (QWidget *stack = page->parentWidget())
        page->setGeometry(stack->contentsRect());
    const auto layOut = [](QWidget *widget) {
        if (QLayout *layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    };
    layOut(page);
    for (QWidget *child : page->findChildren<QWidget *>())
        layOut(child);
}

} // namespace

void TFMain::CrearGraficoRuta() {
    fitPointInfoColumn(); // the metre word may have been translated since
    layOutPage(tsGraficoRuta);
    AlturaMaxima = 0;
    VelocidadMaxima = 0;
    sgTrack->setShowGrid(action(QStringLiteral("ActionVerGrid"))->isChecked());
    sgTrack->setMinNodeSize(2);
    sgTrack->beginUpdate();
    try {
        platform::DecimalSeparatorGuard separator(QLatin1Char('.'));
        track::TrackDataSet &points = FormData->cdsPoints;
        const PointColumns column(points);
        const int count = points.recordCount();
        sgTrack->reserve(count + 2); // the line, the nodes and the origin
        sgTrack->reserveObjects<TTrackNode>(count);
        pList->reserve(count);
        platform::adviseHugePages(pList->data(), std::size_t(pList->capacity()) * sizeof(void *));

        liRuta = sgTrack->create<diagram::DiagramLink>();
        liRuta->setOption(diagram::DiagramOption::Selectable, false);
        liRuta->reservePoints(count);
        seAnchoLinea->setValue(2);
        liRuta->setPenWidth(seAnchoLinea->value());
        liRuta->setPenColor(toQColor(colbLinea->selected()));

        points.first();
        pbarMain->setMinimum(0);
        pbarMain->setMaximum(std::max(1, 2 * count)); // a range of 0 is a busy animation
        BuildProgress progress(pbarMain);

        // Looking the zone up costs a file check; once per build is enough.
        const double zoneOffset = DiferenciaHoraria();
        // The coordinates read for the bounds are kept for the nodes, which need the bounds.
        PointValuesReader values(points, {column.lat, column.lon, column.time}, zoneOffset,
                                 [&progress] { progress.advance(0); });
        if (!values.complete())
            throwFirstBadCoordinate(points, column);
        const track::RouteBounds &bounds = values.bounds();
        progress.advance(count);

        track::RouteStatistics stats;
        TDateTime startTime = 0;
        points.first();
        const auto eleText = [&points, &column](int record) {
            return points.valueView(record, column.ele);
        };
        // Points without an elevation carry the last one, so a gap climbs nothing.
        track::ElevationFill elevations(track::primeraElevacion(count, eleText));
        if (!points.eof()) {
            startTime = values.time(points.recNo());
            stats.start(elevations.next(eleText(points.recNo())));
        }
        Button11Click(nullptr);

        TrackBuildPoints &built = sgTrack->shared<TrackPoints>().startBuild(
            points, {column.lat, column.lon, column.ele, column.time}, zoneOffset, startTime,
            liRuta, count);
        const bool lines = FTipoRuta & trLineas;
        const TColor nodeColor = colbLinea->selected();
        while (!points.eof()) {
            built.startPoint(stats, elevations);
            const TDateTime time = values.time(points.recNo());
            const double elevation = elevations.next(eleText(points.recNo()));
            const double metres = values.metres(points.recNo());
            const QPoint at(bounds.x(values.scaledLongitude(points.recNo())),
                            bounds.y(values.scaledLatitude(points.recNo())));
            values.forgetBefore(points.recNo());
            const track::PointStatistics p = stats.addAfter(metres, elevation, time);
            liRuta->addPoint(at);
            liRuta->setVisible(lines);
            CrearNodoPunto(nodeColor, at, stats.count(), startTime, time, elevation,
                           std::trunc(p.distance), p.ascent, p.descent, p.speed);
            points.next();
            progress.step();
        }
        progress.flush();
        AlturaMaxima = stats.maxElevation();
        VelocidadMaxima = stats.maxSpeed();

        AnadirNodoOrigen();
        sbAnimacion->setValue(animIndex);
        DistanciaTotal = static_cast<int>(std::trunc(stats.last().distance));
        m_messageTexts->set(
            QStringLiteral("edtDistanciaRuta.Text"),
            [distance = QString::number(DistanciaTotal) + QLatin1Char(' '),
             unit = MessageTexts::message("_STR_MI_METERS", "metros")] {
                return distance + unit();
            },
            [this](const QString &text) { edtDistanciaRuta->setText(text); });
    } catch (...) {
        sgTrack->endUpdate();
        throw;
    }
    sgTrack->endUpdate();

    // The nodes get their look once, with the final width: a million nodes cost a repaint
    // of the route each time. A width that changes repaints it through its spin box.
    const int width = seAnchoLinea->value();
    if (cbAnchoLineaAuto->isChecked()) {
        const double w = sgTrack->graphBounds().width();
        seAnchoLinea->setValue(std::max(2, static_cast<int>(std::nearbyint(1.2 * (w / 100)))));
    }
    if (seAnchoLinea->value() == width)
        RepintarRuta(-1, -1, -1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    action(QStringLiteral("ActionCentrar"))->trigger();
}

void TFMain::CrearNodoPunto(TColor color, const QPoint &point, int number, TDateTime fechaHoraIni,
                            TDateTime fechaHora, double elevacion, double distancia,
                            double ascAcumulado, double descAcumulado, double velocidad) {
    const int w = seAnchoLinea->value();
    auto *node = sgTrack->create<TTrackNode>();
    node->setOption(diagram::DiagramOption::Selectable, false);
    diagram::DiagramLook look = node->look();
    look.brushColor = toQColor(color).rgba();
    look.penStyle = Qt::NoPen;
    look.brushStyle = FTipoRuta & trPuntos ? Qt::SolidPattern : Qt::NoBrush;
    node->setLook(look);
    node->setBounds(point.x() - w, point.y() - w, 2 * w, 2 * w);
    node->setTag(number);
    pList->append(node); // created in front of all others already
    // The node shows the given values from where they live: the coordinates and times in the
    // point records, its centre on the track line, the statistics run up from the build's
    // points, which keep the elevation and the speed.
    Q_UNUSED(fechaHoraIni);
    Q_UNUSED(fechaHora);
    Q_UNUSED(distancia);
    Q_UNUSED(ascAcumulado);
    Q_UNUSED(descAcumulado);
    TrackBuildPoints &built = sgTrack->shared<TrackPoints>().lastBuild();
    built.addElevation(elevacion);
    built.addSpeed(velocidad);
    node->showBuildPoint(number - 1);
}

void TFMain::AnadirNodoOrigen() {
    auto *origin = sgTrack->create<diagram::RectangularNode>();
    origin->setBounds(0, 0, 16, 16);
    origin->setOption(diagram::DiagramOption::Selectable, false);
    origin->setBrushStyle(Qt::NoBrush);
    origin->setPenStyle(Qt::NoPen);
}

void TFMain::RepintarRuta(int Ancho, int ColorLinea, int ColorFondo) {
    if (!liRuta)
        return;
    if (Ancho == -1)
        Ancho = seAnchoLinea->value();
    if (ColorLinea == -1)
        ColorLinea = int(colbLinea->selected());
    if (ColorFondo == -1)
        ColorFondo = int(colbFondoGrafico->selected());

    struct Update {
        diagram::Diagram *d;
        ~Update() { d->endUpdate(); }
    } update{sgTrack};
    sgTrack->beginUpdate();

    liRuta->setVisible(FTipoRuta & trLineas);
    liRuta->setPenWidth(Ancho);
    const bool playing = FStateFlags & (sfGoPlay | sfPlaying);
    liRuta->setPenColor(toQColor(playing ? clSilver : TColor(ColorLinea)));
    liRuta->setBrushColor(toQColor(TColor(ColorFondo)));

    const QColor navy = toQColor(clNavy);
    const Qt::BrushStyle fill = FTipoRuta & trPuntos ? Qt::SolidPattern : Qt::NoBrush;
    for (TTrackNode *node : *pList) {
        node->setPenWidth(1);
        node->setPenColor(navy);
        const QPoint c = node->Center();
        node->setBounds(c.x() - Ancho, c.y() - Ancho, 2 * Ancho, 2 * Ancho);
        node->setPenStyle(Qt::NoPen);
        node->setBrushColor(navy);
        node->setVisible(true);
        node->bringToFront();
        node->setBrushStyle(fill);
    }
}

void TFMain::CambiarColorFondo(TColor color) {
    if (!liRuta)
        return;
    sgTrack->beginUpdate();
    sgTrack->setBackgroundColor(toQColor(color));
    sgTrack->endUpdate();
}

void TFMain::setTipoRuta(TTipoRuta value) {
    if (value == FTipoRuta)
        return;
    FTipoRuta = value;
    RepintarRuta(-1, -1, -1);
}

namespace {

/// One of the two style toggles: turning its style off turns the other on if that is off.
void toggleStyle(TFMain &w, QAction *own, unsigned ownStyle, QAction *other, unsigned otherStyle) {
    if (own->isChecked()) {
        own->setChecked(false);
        w.setTipoRuta(w.TipoRuta() & ~ownStyle);
        if (!other->isChecked()) {
            other->setChecked(true);
            w.setTipoRuta(w.TipoRuta() | otherStyle);
        }
    } else {
        own->setChecked(true);
        w.setTipoRuta(w.TipoRuta() | ownStyle);
    }
    w.RepintarRuta(-1, -1, -1);
}

} // namespace

void TFMain::ActionVerConLineasExecute() {
    toggleStyle(*this, action(QStringLiteral("ActionVerConLineas")), trLineas,
                action(QStringLiteral("ActionVerConPuntos")), trPuntos);
}

void TFMain::ActionVerConPuntosExecute() {
    toggleStyle(*this, action(QStringLiteral("ActionVerConPuntos")), trPuntos,
                action(QStringLiteral("ActionVerConLineas")), trLineas);
}

void TFMain::seAnchoLineaChange() {
    RepintarRuta(seAnchoLinea->value(), -1, -1);
}

void TFMain::colbFondoGraficoChange() {
    CambiarColorFondo(colbFondoGrafico->selected());
}
