// The altitude and speed graphs under the track diagram and the profile chart.
#include "ui/FormMain.h"

#include "diagram/Diagram.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"
#include "track/FormData.h"
#include "track/RouteStatistics.h"
#include "ui/ProfileChart.h"
#include "ui/TrackNode.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QColor clLime(0, 255, 0);
const QColor clYellow(255, 255, 0);
constexpr int kEmptyTrackIndicator = 6; // the indicators' size without points, in pixels

/// Ends an update of a diagram however the block it guards is left.
class UpdateGuard {
public:
    explicit UpdateGuard(diagram::Diagram *graph) : m_graph(graph) { m_graph->beginUpdate(); }
    ~UpdateGuard() { m_graph->endUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    diagram::Diagram *m_graph;
};

int rightEdge(const QRect &r) {
    return r.x() + r.width();
}

/// The X of point i of a graph line; halves go to the even neighbour.
int graphX(double step, int i) {
    return int(std::nearbyint(step * i)) + 10;
}

void fitAndLower(diagram::Diagram *graph) {
    graph->zoomGraph();
    graph->setZoom(diagram::lowerZoom(graph->zoom(), 20));
}

/// The graph line starts at X = 10 and is spread up to the view's right edge: a view centred
/// over a narrower line would leave its left part empty, so the view starts at X = 0.
void alignLeft(diagram::Diagram *graph) {
    graph->scrollTo(
        QPointF(std::min(0, graph->graphBounds().x()), graph->mapToDiagram(QPointF(0, 0)).y()));
}

diagram::DiagramLink *graphLine(diagram::Diagram *graph) {
    return graph && graph->objectCount() > 0
               ? dynamic_cast<diagram::DiagramLink *>(graph->object(0))
               : nullptr;
}

diagram::DiagramNode *graphIndicator(diagram::Diagram *graph) {
    return graph && graph->objectCount() > 1
               ? dynamic_cast<diagram::DiagramNode *>(graph->object(1))
               : nullptr;
}

/// Builds a graph on an empty diagram: object 0 the line through one point per node, object 1
/// the indicator. `extraBounds` lets the speed graph place its indicator once more.
void buildGraph(diagram::Diagram *graph, const QList<TTrackNode *> &nodes, const QColor &lineColor,
                const std::function<int(const TTrackNode &)> &y, bool extraBounds) {
    auto *line = graph->create<diagram::DiagramLink>();
    line->setOption(diagram::DiagramOption::Selectable, false);
    line->setPenWidth(1);
    line->setPenColor(lineColor);

    const int s = std::max(rightEdge(graph->graphBounds()) / 100, 2);
    auto *indicator = graph->create<diagram::EllipticNode>();
    indicator->setSelected(true);
    indicator->setLeft(graph->graphBounds().width());
    indicator->setTop(graph->graphBounds().height());
    indicator->setWidth(s);
    if (extraBounds) {
        const QRect b = graph->graphBounds();
        indicator->setBounds(b.width(), b.height(), b.width() + s, b.height() + s);
    }
    indicator->setBrushStyle(Qt::SolidPattern);
    indicator->setPenStyle(Qt::SolidLine);
    indicator->setPenWidth(1);
    indicator->setBrushColor(clYellow);
    indicator->setPenColor(clYellow);
    graph->setShowGrid(false);

    const int n = int(nodes.size());
    const double step = n > 0 ? double(rightEdge(graph->visibleBounds())) / n : 0;
    graph->beginUpdate();
    try {
        line->reservePoints(n);
        for (int i = 0; i < n; ++i)
            line->addPoint(QPoint(graphX(step, i), y(*nodes.at(i))));
        fitAndLower(graph);
    } catch (...) {
        graph->endUpdate();
        fitAndLower(graph);
        alignLeft(graph);
        throw;
    }
    graph->endUpdate();
    if (n == 0) {
        // Nothing to fit: fitted alone, the indicator would fill the graph. It stays a small
        // dot at the origin instead, at one pixel per unit.
        indicator->setBounds(0, 0, kEmptyTrackIndicator, kEmptyTrackIndicator);
        graph->setZoom(100);
        graph->scrollTo(QPointF(0, 0));
        return;
    }
    fitAndLower(graph);
    alignLeft(graph);
}

void markPoint(diagram::Diagram *graph, int index) {
    diagram::DiagramNode *indicator = graphIndicator(graph);
    if (!indicator)
        return;
    diagram::DiagramLink *line = graphLine(graph);
    if (!line || index >= line->pointCount()) {
        indicator->setVisible(false);
        return;
    }
    indicator->setVisible(true);
    const QPoint p = line->point(index);
    const int s = rightEdge(graph->graphBounds()) / 50;
    const int h = s / 2;
    indicator->setBounds(p.x() - h, p.y() - h, s, s);
    indicator->setPenColor(clYellow);
    indicator->setPenWidth(1);
    indicator->setSelected(false);
}

QString profileLabel(double value) {
    QString text = platform::formatGeneral(value);
    text.replace(QLatin1Char('.'), platform::FormatSettings::programWide().decimalSeparator);
    return text;
}

} // namespace

void TFMain::bindGraphs() {
    const auto on = [this](const char *name, void (TFMain::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                widgets::guarded(this, handler));
    };
    on("ActionPerfilVerRelleno", &TFMain::ActionPerfilVerRellenoExecute);
    on("ActionImprimirPerfil", &TFMain::ActionImprimirPerfilExecute);
    on("ActionGrabarPerfilImagen", &TFMain::ActionGrabarPerfilImagenExecute);
    connect(cbZoomPerfil, &QComboBox::currentTextChanged, this,
            widgets::guarded(this, &TFMain::cbZoomPerfilChange));
    connect(sgVelocidad, &diagram::Diagram::clicked, this,
            widgets::guarded(this, &TFMain::sgVelocidadClick));
}

void TFMain::CrearGraficoAltura() {
    const double top = AlturaMaxima + 10;
    buildGraph(
        sgAltura, *pList, clLime,
        [top](const TTrackNode &node) { return int(std::trunc(top - node.Elevacion())); }, false);
}

void TFMain::CrearGraficoVelocidad() {
    const double fastest = VelocidadMaxima;
    const QColor hotLight = QApplication::palette().color(QPalette::Link);
    buildGraph(
        sgVelocidad, *pList, hotLight,
        [fastest](const TTrackNode &node) {
            return int(std::trunc(fastest - node.VelocidadInstant())) * 10;
        },
        true);
}

void TFMain::AjustarGraficoAncho(diagram::Diagram *graph) {
    diagram::DiagramLink *line = graphLine(graph);
    if (!line || line->pointCount() == 0)
        return;
    const int n = line->pointCount();
    const double step = double(rightEdge(graph->visibleBounds())) / n;
    UpdateGuard update(graph);
    for (int i = 0; i < n; ++i)
        line->setPoint(i, QPoint(graphX(step, i), line->point(i).y()));
}

void TFMain::MarcarPuntoGraficos(int index) {
    if (!pList || pList->isEmpty())
        return;
    const bool none = index < 0 || index >= pList->size();
    for (diagram::Diagram *graph : {sgAltura, sgVelocidad}) {
        if (none) {
            if (diagram::DiagramNode *indicator = graphIndicator(graph))
                indicator->setVisible(false);
        } else {
            markPoint(graph, index);
        }
    }
}

void TFMain::PintarPerfil() {
    dbchtPerfil->clear();
    // The chart shows what was added also when a value stops the walk.
    struct Refresh {
        ProfileChart *chart;
        ~Refresh() { chart->refresh(); }
    } refresh{dbchtPerfil};

    double highest = 0;
    int count = 0;
    track::TrackDataSet &points = FormData->cdsPoints;
    const int ele = points.fieldIndex(QStringLiteral("ele"));
    // Both series show the same values: the line series shares the area's.
    ProfileSeries &values = dbchtPerfil->series(0);
    // Read by position so the point table hears of one move, not of one per point; the
    // cursor ends where a walk over the records would leave it.
    points.first();
    const int records = points.recordCount();
    const auto eleText = [&points, ele](int record) { return points.valueView(record, ele); };
    int record = 0;
    try {
        // The diagram's build of these records has read their elevations already.
        if (const TrackBuildPoints *built =
                sgTrack->shared<TrackPoints>().lastBuildWithElevations(points)) {
            values.shareValues(built->elevations());
            count = records;
            record = records;
            for (const double e : values.values())
                if (e >= highest)
                    highest = e;
        } else {
            values.reserve(records);
            // Points without an elevation carry the last one, as in the diagram's statistics.
            track::ElevationFill elevations(track::primeraElevacion(records, eleText));
            for (; record < records; ++record) {
                ++count;
                const double e = elevations.next(eleText(record));
                if (e >= highest)
                    highest = e;
                values.add(e);
            }
        }
    } catch (...) {
        dbchtPerfil->series(1).shareValues(values);
        points.moveTo(record);
        throw;
    }
    dbchtPerfil->series(1).shareValues(values);
    points.moveTo(records);
    dbchtPerfil->setLeftAutomatic(false);
    dbchtPerfil->setLeftMaximum(highest * 1.2);

    ProfileSeries &area = dbchtPerfil->series(0);
    area.setLabel(0, QStringLiteral("0"));
    area.setLabel(count / 2, profileLabel(DistanciaTotal / 2000.0));
    area.setLabel(count - 1, profileLabel(DistanciaTotal / 1000.0));
}

void TFMain::ActionPerfilVerRellenoExecute() {
    dbchtPerfil->setSeriesActive(0, action(QStringLiteral("ActionPerfilVerRelleno"))->isChecked());
}

void TFMain::cbZoomPerfilChange() {
    _Log(QStringLiteral("ZOOM: ") + cbZoomPerfil->currentText(), false);
}

void TFMain::sgVelocidadClick() {
    pnlAuxVelocidad->resize(pnlAuxVelocidad->width() - 25, pnlAuxVelocidad->height());
}

void TFMain::ActionImprimirPerfilExecute() {
    if (QPrinterInfo::defaultPrinterName().isEmpty())
        throw platform::Exception(QStringLiteral("There is no default printer currently selected"));
    QPrinter printer(QPrinterInfo::defaultPrinter());
    dbchtPerfil->print(printer, 15, 19, 15, 19);
}

// The profile's command to save it as a picture is offered and does nothing.
void TFMain::ActionGrabarPerfilImagenExecute() {}

void TFMain::clearChartAndDiagrams() {
    dbchtPerfil->clear();
    sgTrack->clear(); // frees the track line and every point node
    clearPointInfo(); // it told of those nodes
    sgAltura->clear();
    sgVelocidad->clear();
}
