// The track diagram page: point information, animation, zoom, printing and the bitmap.
#include "ui/FormMain.h"

#include "lang/Language.h"
#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "widgets/Dialogs.h"
#include "platform/Errors.h"
#include "widgets/FileDialogSpec.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramFolder.h"
#include "ribbon/Ribbon.h"
#include "track/DateTime.h"
#include "ui/DiagramFitKeeper.h"
#include "ui/FormMainMake_p.h"
#include "ui/NumberPattern.h"
#include "ui/PrintArea.h"
#include "ui/TrackNode.h"
#include "widgets/SpokenTextThrottle.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pen and brush colour of the node the animation step is on; the node's own look is handed on to
// the node before it.
constexpr QRgb kLime = 0xff00ff00;

// Unit word appended to the elevation, ascent and descent lines, looked up through TraducirTexto
// by its key on every call.
QString metros() {
    return TraducirTexto(QStringLiteral("_STR_MI_METERS"), QStringLiteral("metros"));
}

/// The five number lines follow the system's locale, read afresh each time.
QString systemNumber(double value, const char *pattern) {
    // Numbers follow the system locale, while dates and times below follow the program-wide format
    // settings.
    const QLocale system = QLocale::system();
    const QString decimal = system.decimalPoint(), group = system.groupSeparator();
    // Only the first character of each separator is passed on; an empty decimal point or group
    // separator falls back to '.' or ','.
    return formatPattern(value, QString::fromUtf8(pattern),
                         decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0),
                         group.isEmpty() ? QLatin1Char(',') : group.at(0));
}

// The TDateTime is split by track::decodeDateTime and rebuilt as a QDate, then formatted with the
// program-wide short date format.
QString programDate(TDateTime value) {
    const track::DateParts d = track::decodeDateTime(value);
    return QDate(d.year, d.month, d.day)
        .toString(platform::FormatSettings::programWide().shortDateFormat);
}

// The QTime is built from hour, minute and second only, so its milliseconds stay at zero.
QString programTime(TDateTime value) {
    const track::DateParts d = track::decodeDateTime(value);
    return QTime(d.hour, d.minute, d.second)
        .toString(platform::FormatSettings::programWide().longTimeFormat);
}

} // namespace

// Leaves a 50-unit margin on every side of the page: a 1000 by 1400 page gives QRect(50, 50, 900,
// 1300).
QRect printArea(int pageWidth, int pageHeight) {
    constexpr int inset = 50;
    return QRect(inset, inset, pageWidth - 2 * inset, pageHeight - 2 * inset);
}

// Builds the panel beside the track diagram: a group of ten point labels stored in the TFMain
// members named in the table, a group of three animation buttons driven by ribbon actions, and a
// stretch that keeps both groups at the top. It ends by fixing the label widths, so it has to run
// after the labels exist and before they are first filled.
void TFMain::buildPointInfo() {
    auto *column = new QVBoxLayout(pnlGraficoDatos);
    auto *info = make<QGroupBox>(QStringLiteral("gbDatosPuntuales"),
                                 QStringLiteral("Datos puntuales"), pnlGraficoDatos);
    auto *infoLayout = new QVBoxLayout(info);
    // Each entry names the member to set, the object name the label is registered under, and the
    // Spanish caption it shows until a point fills it.
    const struct {
        QLabel **label;
        const char *name, *caption;
    } labels[] = {
        {&lblEnterMouse, "lblEnterMouse", "Información del punto"},
        {&lbldgFecha, "lbldgFecha", "Fecha"},
        {&lbldgHora, "lbldgHora", "Hora"},
        {&lbldgLatitud, "lbldgLatitud", "Latitud"},
        {&lbldgLongitud, "lbldgLongitud", "Longitud"},
        {&lbldgElevacion, "lbldgElevacion", "Altura"},
        {&lbldgDistAcum, "lbldgDistAcum", "Dist. Acumulada"},
        {&lbldgAscAcum, "lbldgAscAcum", "Ascenso acumulado"},
        {&lbldgDescAcum, "lbldgDescAcum", "Descenso acumulado"},
        {&lbldgVelocidad, "lbldgVelocidad", "Velocidad puntual"},
    };
    // Labels are created in table order, which is also their top-to-bottom order in the group.
    for (const auto &l : labels) {
        *l.label = new QLabel(QString::fromUtf8(l.caption), info);
        (*l.label)->setObjectName(QString::fromLatin1(l.name));
        registerComponent(*l.label);
        infoLayout->addWidget(*l.label);
    }
    column->addWidget(info);

    auto *anim = make<QGroupBox>(QStringLiteral("gbAnimacion"), QStringLiteral("Animación"),
                                 pnlGraficoDatos);
    auto *animLayout = new QHBoxLayout(anim);
    const struct {
        QToolButton **button;
        const char *name, *action;
    } buttons[] = {{&sbPlay, "sbPlay", "ActionPLayAnim"},
                   {&sbPause, "sbPause", "ActionPauseAnim"},
                   {&sbStop, "sbStop", "ActionStopAnim"}};
    // Each button takes its text, icon, enabled and checked state from its ribbon action through
    // setDefaultAction, so the play, pause and stop handlers only need to set the action.
    for (const auto &b : buttons) {
        *b.button = new QToolButton(anim);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setDefaultAction(action(QString::fromLatin1(b.action)));
        registerComponent(*b.button);
        animLayout->addWidget(*b.button);
    }
    column->addWidget(anim);
    column->addStretch();
    // Called last, so the widths are measured with the labels' final fonts and captions.
    fitPointInfoColumn();
}

// Gives every point label one fixed width: the widest of the sample texts and the label captions,
// measured with each label's own font. It also gives the animation counter room for seven digits
// on each side of the slash.
void TFMain::fitPointInfoColumn() {
    // The widest texts a point can show, so that the column, and the diagram beside it, keep
    // their size while the pointer or the animation walks the points.
    const TDateTime widest = track::encodeDate(2028, 12, 28) + track::encodeTime(23, 58, 58);
    // There is one sample per line, in the order sgTrackObjectMouseEnter fills them, and each uses
    // the same formatter and pattern, so a pattern changed there has to be changed here too. The
    // date and time give two digits to month, day, hour, minute and second.
    const QStringList samples{
        QStringLiteral("Punto: 8888888"),
        QStringLiteral("-179.888888888888"),
        programDate(widest),
        programTime(widest),
        systemNumber(-88888.88, "#,##0.00 ") + metros(),
        systemNumber(8888888, "#,0. m/") + systemNumber(8888.8, "#,#0.0 km."),
        systemNumber(88888.8, "#,#0.0 km/h"),
    };
    const QList<QLabel *> labels{lblEnterMouse, lbldgFecha,     lbldgHora,     lbldgLatitud,
                                 lbldgLongitud, lbldgElevacion, lbldgDistAcum, lbldgAscAcum,
                                 lbldgDescAcum, lbldgVelocidad};
    // width starts at zero and only grows, so it ends as the widest text over every label and
    // every sample.
    int width = 0;
    for (QLabel *label : labels) {
        const QFontMetrics metrics = label->fontMetrics();
        for (const QString &text : samples)
            width = std::max(width, metrics.horizontalAdvance(text));
        width = std::max(width, metrics.horizontalAdvance(label->text()));
    }
    // All ten labels get the same width: margin and frame are counted on both sides, plus 2 pixels
    // of slack.
    for (QLabel *label : labels)
        label->setFixedWidth(width + 2 * label->margin() + 2 * label->frameWidth() + 2);
    if (lblAnim) // its count appears with the first step; the position bar beside it stays
        lblAnim->setMinimumWidth(
            lblAnim->fontMetrics().horizontalAdvance(QStringLiteral("8888888/8888888")));
}

// Connects the page's ribbon actions, the animation timer, the speed bar, the line width and
// colour controls and the diagram's signals to their handlers, each wrapped by widgets::guarded.
// It also creates the speech throttle and the fit keeper, which the animation and centring
// handlers use, so it has to run before any of those handlers can fire.
void TFMain::bindDiagramPage() {
    // Several commands are reached under two action names, such as actZoomIn and ActionZoomIn, and
    // both names are connected to the same handler.
    auto on = [this](const char *name, void (TFMain::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                widgets::guarded([this, handler] { (this->*handler)(); }));
    };
    // These two set their own check mark from the one they find.
    auto toggle = [this](const char *name, void (TFMain::*handler)()) {
        QAction *a = action(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, widgets::guarded([this, a, handler](bool checked) {
                    // When a checkable action is triggered, it has already flipped its mark, and
                    // checked carries the new state; setting !checked puts back the mark from
                    // before the click for the handler to read.
                    a->setChecked(!checked);
                    (this->*handler)();
                }));
    };
    toggle("ActionVerConLineas", &TFMain::ActionVerConLineasExecute);
    toggle("ActionVerConPuntos", &TFMain::ActionVerConPuntosExecute);
    on("actZoomIn", &TFMain::actZoomInExecute);
    on("ActionZoomIn", &TFMain::actZoomInExecute);
    on("actZoomOut", &TFMain::actZoomOutExecute);
    on("ActionZoomOut", &TFMain::actZoomOutExecute);
    on("actVerGrid", &TFMain::actVerGridExecute);
    on("ActionVerGrid", &TFMain::actVerGridExecute);
    on("ActionCentrar", &TFMain::ActionCentrarExecute);
    on("ActionCentrarGraficoRuta", &TFMain::ActionCentrarExecute);
    on("ActionGraficoMover", &TFMain::ActionGraficoMoverExecute);
    on("ActionGraficoEdicion", &TFMain::ActionEditModeExecute);
    on("ActionImprimirRuta", &TFMain::ActionImprimirRutaExecute);
    on("ActionExporGraficotBMP", &TFMain::ActionExporGraficotBMPExecute);
    on("ActionPLayAnim", &TFMain::ActionPLayAnimExecute);
    on("ActionPauseAnim", &TFMain::ActionPauseAnimExecute);
    on("ActionStopAnim", &TFMain::ActionStopAnimExecute);

    connect(TimerAnim, &QTimer::timeout, this, widgets::guarded(this, &TFMain::TimerAnimTimer));
    // What the steps show, a screen reader hears once a second.
    constexpr int kSpokenInterval = 1000;
    // lblAnim is included next to the ten point labels; the throttle is started by Play and
    // stopped by Pause and Stop, together with the timer.
    m_pointInfoSpeech = new widgets::SpokenTextThrottle(
        {lblEnterMouse, lbldgFecha, lbldgHora, lbldgLatitud, lbldgLongitud, lbldgElevacion,
         lbldgDistAcum, lbldgAscAcum, lbldgDescAcum, lbldgVelocidad, lblAnim},
        kSpokenInterval, this);
    // The bar's position picks the timer interval in sbVElocidadChange.
    connect(sbVElocidad, &QScrollBar::valueChanged, this,
            widgets::guarded(this, &TFMain::sbVElocidadChange));
    // The line width spin box and the line colour box share one handler.
    connect(seAnchoLinea, qOverload<int>(&QSpinBox::valueChanged), this,
            widgets::guarded(this, &TFMain::seAnchoLineaChange));
    connect(colbLinea, &widgets::ColorBox::selectedChanged, this,
            widgets::guarded(this, &TFMain::seAnchoLineaChange));
    connect(colbFondoGrafico, &widgets::ColorBox::selectedChanged, this,
            widgets::guarded(this, &TFMain::colbFondoGraficoChange));

    // The keeper is a child of sgTrack, and its fit callback is ActionCentrarExecute, which
    // reports back through fitted() only when it ends on a full fit.
    m_trackFit = new DiagramFitKeeper(sgTrack, [this] { ActionCentrarExecute(); });
    // The lambda is generic, so each diagram signal can keep its own parameter list while sharing
    // the guarded connection to this.
    const auto onTrackDiagram = [this](auto signal, auto handler) {
        connect(sgTrack, signal, this, widgets::guarded(this, handler));
    };
    onTrackDiagram(&diagram::Diagram::objectMouseEnter, &TFMain::sgTrackObjectMouseEnter);
    onTrackDiagram(&diagram::Diagram::objectMouseLeave, &TFMain::sgTrackObjectMouseLeave);
    onTrackDiagram(&diagram::Diagram::focusExit, &TFMain::sgTrackExit);
    onTrackDiagram(&diagram::Diagram::doubleClicked, &TFMain::sgTrackDblClick);
    onTrackDiagram(&diagram::Diagram::mouseWheelDown, &TFMain::sgTrackMouseWheelDown);
    onTrackDiagram(&diagram::Diagram::mouseWheelUp, &TFMain::sgTrackMouseWheelUp);
}

// Fills the point labels from a track node and marks the node on the other graphs. The animation
// calls this with a null diagram, so while EstaAnimando is set, only those calls get through and
// pointer events are ignored. An object that is not a TTrackNode clears the mark with -99 and
// leaves the labels as they were.
void TFMain::sgTrackObjectMouseEnter(diagram::Diagram *Graph, diagram::DiagramObject *GraphObject) {
    if (Graph && EstaAnimando)
        return;
    auto *node = dynamic_cast<TTrackNode *>(GraphObject);
    if (!node) {
        MarcarPuntoGraficos(-99);
        return;
    }
    lblEnterMouse->setText(QStringLiteral("Punto: %1").arg(node->tag()));
    lbldgLatitud->setText(node->LatitudAsString());
    lbldgLongitud->setText(node->LongitudAsString());
    lbldgFecha->setText(programDate(node->FechaHoraIni()));
    lbldgHora->setText(programTime(node->FechaHora()));
    lbldgElevacion->setText(systemNumber(node->Elevacion(), "#,##0.00 ") + metros());
    // Distance is shown in metres and then, divided by 1000, in kilometres: 12345 m becomes 12.345
    // before the km pattern formats it with one decimal.
    lbldgDistAcum->setText(systemNumber(node->Distancia(), "#,0. m/") +
                           systemNumber(node->Distancia() / 1000, "#,#0.0 km."));
    lbldgAscAcum->setText(systemNumber(node->AscAcumulado(), "#,##0.00 ") + metros());
    lbldgDescAcum->setText(systemNumber(node->DescAcumulado(), "#,##0.00 ") + metros());
    lbldgVelocidad->setText(systemNumber(node->VelocidadInstant(), "#,#0.0 km/h"));
    // The node's tag less one is passed here, where the animation passes its list index.
    MarcarPuntoGraficos(node->tag() - 1);
}

// The point's information stays in the panel when the pointer leaves its node.
void TFMain::sgTrackObjectMouseLeave() {}

// While animating, the labels are kept, since the timer fills them itself; otherwise, leaving the
// diagram empties the panel and clears the mark.
void TFMain::sgTrackExit() {
    if (EstaAnimando)
        return;
    clearPointInfo();
    MarcarPuntoGraficos(-99);
}

// Empties the ten point labels; lblAnim keeps its counter text.
void TFMain::clearPointInfo() {
    for (QLabel *l : {lbldgLatitud, lbldgLongitud, lbldgFecha, lbldgHora, lbldgElevacion,
                      lbldgDistAcum, lbldgAscAcum, lbldgDescAcum, lblEnterMouse, lbldgVelocidad})
        l->clear();
}

// Writes the diagram's size and screen position to the log as four entries; the rect's second pair
// is x plus width and y plus height.
void TFMain::sgTrackDblClick() {
    const QPoint origin = sgTrack->mapToGlobal(QPoint(0, 0));
    const QRect client = sgTrack->rect();
    _Log(QStringLiteral("sgTrack.ClientHeight: ") + QString::number(client.height()), false);
    _Log(QStringLiteral("sgTrack.ClientWidth: ") + QString::number(client.width()), false);
    _Log(QStringLiteral("sgTrack.ClientOrigin: %1-%2").arg(origin.x()).arg(origin.y()), false);
    _Log(QStringLiteral("sgTrack.ClientRect: (%1,%2) - (%3-%4)")
             .arg(client.x())
             .arg(client.y())
             .arg(client.x() + client.width())
             .arg(client.y() + client.height()),
         false);
}

namespace {

// Zooms only when the wheel position falls inside the diagram; otherwise handled is left
// untouched. One wheel event makes five zoom steps about the cursor (up passes 1, down -1), and
// each step is repainted at once before the next.
void wheelZoom(diagram::Diagram *diagram, const QPoint &globalPos, int step, bool *handled) {
    if (!diagram->rect().contains(diagram->mapFromGlobal(globalPos)))
        return;
    for (int i = 0; i < 5; ++i) {
        diagram->changeZoomBy(step, diagram::DiagramZoomOrigin::Cursor);
        diagram->repaint();
    }
    *handled = true;
}

} // namespace

void TFMain::sgTrackMouseWheelDown(const QPoint &globalPos, bool *handled) {
    wheelZoom(sgTrack, globalPos, -1, handled);
}

void TFMain::sgTrackMouseWheelUp(const QPoint &globalPos, bool *handled) {
    wheelZoom(sgTrack, globalPos, 1, handled);
}

// The zoom buttons change the zoom by 10 about the view's centre, unlike the wheel, which makes
// five steps of 1 about the cursor.
void TFMain::actZoomInExecute() {
    sgTrack->changeZoomBy(10, diagram::DiagramZoomOrigin::Center);
}

void TFMain::actZoomOutExecute() {
    sgTrack->changeZoomBy(-10, diagram::DiagramZoomOrigin::Center);
}

void TFMain::actVerGridExecute() {
    sgTrack->setShowGrid(!sgTrack->showGrid());
}

void TFMain::ActionCentrarExecute() {
    // A track that stays in one place, smaller than the origin node (16 units square, see
    // AnadirNodoOrigen), has no extent of its own to fit: fitted like the others, the origin
    // node's box would fill the view and push the points into its corner as one large blot.
    if (liRuta && liRuta->pointCount() > 0) {
        constexpr int originNodeSize = 16;
        const diagram::DiagramBox track = liRuta->polyline().bounds();
        if (track.w < originNodeSize && track.h < originNodeSize) {
            // A point's node is shown some 20 pixels wide, whatever the line width.
            constexpr double nodePixels = 20;
            // The zoom falls as the line width grows: a width of 2 gives 100 * 20 / 4 = 500, and a
            // width of 0 or less counts as 1, giving 1000.
            sgTrack->setZoom(100 * nodePixels / (2 * std::max(1, seAnchoLinea->value())));
            sgTrack->centerOn(QPointF(track.x + track.w / 2.0, track.y + track.h / 2.0));
            // This path returns without calling fitted(), so the keeper keeps comparing against
            // the view left by the last full fit.
            return;
        }
    }
    // zoomGraph fits everything, then diagram::lowerZoom lowers the zoom by 10, and fitted()
    // records the view as it stands after both steps.
    sgTrack->zoomGraph();
    sgTrack->setZoom(diagram::lowerZoom(sgTrack->zoom(), 10)); // leaves a margin
    // m_trackFit is null until bindDiagramPage creates it.
    if (m_trackFit)
        m_trackFit->fitted();
}

void TFMain::ActionGraficoMoverExecute() {
    sgTrack->setCommandMode(diagram::DiagramCommandMode::Pan);
}

// The edit-mode action sets the view-only command mode.
void TFMain::ActionEditModeExecute() {
    sgTrack->setCommandMode(diagram::DiagramCommandMode::ViewOnly);
}

// Prints the diagram into the page minus a 50-unit margin, with the ribbon caption as the document
// name. A cancelled setup prints nothing, and a painter that cannot begin raises
// platform::Exception.
void TFMain::ActionImprimirRutaExecute() {
    QPrinter printer;
    if (!widgets::dialogs().printerSetup(printer))
        return;
    const QRect target = printArea(printer.width(), printer.height());
    printer.setDocName(RibbonMain->caption());
    QPainter painter;
    if (!painter.begin(&printer))
        throw platform::Exception(QStringLiteral("Printer is not currently printing"));
    // Ends the painter, and with it the print job, whether drawGraph returns or throws.
    struct EndDocument {
        QPainter &p;
        ~EndDocument() { p.end(); }
    } end{painter};
    sgTrack->drawGraph(painter, target);
}

void TFMain::ActionExporGraficotBMPExecute() {
    // The filter uses the '|'-separated form of description and pattern. The proposed name is
    // ruta1 plus the default extension set here, in the pictures folder.
    spDialog->setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    spDialog->setDefaultExt(QStringLiteral("bmp"));
    spDialog->setFileName(platform::picturesFolder() + QStringLiteral("ruta1.") +
                          spDialog->defaultExt());
    // A cancelled dialog saves nothing.
    if (!spDialog->execute())
        return;
    sgTrack->saveAsBitmap(spDialog->fileName());
}

// Switches the diagram to points only by setting each action's mark and calling its handler
// directly, then sizes the slider to the point list. animIndex is left as it is, so after Pause
// the animation goes on from the next point.
void TFMain::ActionPLayAnimExecute() {
    FStateFlags |= sfGoPlay;
    action(QStringLiteral("ActionVerConPuntos"))->setChecked(true);
    ActionVerConPuntosExecute();
    action(QStringLiteral("ActionVerConLineas"))->setChecked(false);
    ActionVerConLineasExecute();
    sbAnimacion->setMaximum(pList->size());
    EstaAnimando = true;
    m_pointInfoSpeech->start();
    TimerAnim->start();
    action(QStringLiteral("ActionPLayAnim"))->setChecked(true);
}

// Pause leaves animIndex and the slider range unchanged and clears the mark with -99.
void TFMain::ActionPauseAnimExecute() {
    EstaAnimando = false;
    TimerAnim->stop();
    m_pointInfoSpeech->stop();
    action(QStringLiteral("ActionPauseAnim"))->setChecked(true);
    FStateFlags &= ~sfGoPlay;
    MarcarPuntoGraficos(-99);
}

// Stop sets animIndex and the slider's maximum back to 0, then repaints the track with -1 for all
// three arguments.
void TFMain::ActionStopAnimExecute() {
    sbAnimacion->setMaximum(0);
    EstaAnimando = false;
    animIndex = 0;
    TimerAnim->stop();
    m_pointInfoSpeech->stop();
    action(QStringLiteral("ActionStopAnim"))->setChecked(true);
    FStateFlags &= ~sfGoPlay;
    RepintarRuta(-1, -1, -1);
}

// Runs one animation step: highlights node animIndex, fills the labels by calling
// sgTrackObjectMouseEnter with a null diagram, and advances animIndex, wrapping after the last
// node (with 10 points, index 9 is followed by 0). An index outside the list, which includes every
// index when the list is empty, returns before the modulo, so a count of zero is never divided by.
void TFMain::TimerAnimTimer() {
    const int count = pList->size();
    const int i = animIndex;
    if (i < 0 || i >= count)
        return;
    QElapsedTimer took;
    took.start();
    TTrackNode *node = pList->at(i);
    // The current node's width and colour are read before it is highlighted, and these are what
    // the previous node receives.
    const int penWidth = node->penWidth();
    const QColor penColor = node->penColor();
    // The previous node gets its look back before the window is drawn, so that a step draws
    // the window once: the highlight moves in one frame.
    if (i > 0) {
        TTrackNode *previous = pList->at(i - 1);
        previous->setPenWidth(penWidth);
        previous->setPenColor(penColor);
        previous->setBrushColor(penColor);
    }
    node->setPenWidth(1);
    node->setPenColor(QColor::fromRgba(kLime));
    node->setBrushColor(QColor::fromRgba(kLime));
    // The counter shows the zero-based index over the count: the first of ten points reads 0/10.
    sbAnimacion->setValue(i);
    MarcarPuntoGraficos(i);
    lblAnim->setText(QStringLiteral("%1/%2").arg(i).arg(count));
    sgTrackObjectMouseEnter(nullptr, node);
    animIndex = (animIndex + 1) % count;
    // processEvents lets the window draw this step and handle waiting input inside the timed span.
    // A handler run here may stop the timer, and the isActive check below respects that.
    QCoreApplication::processEvents();
    // A step that took longer than the interval would start the next one at once, and a step
    // after a step would leave the window nothing but drawing: a screen reader's questions
    // would then be answered one a step. The next step waits one interval from now instead.
    if (TimerAnim->isActive() && took.elapsed() >= TimerAnim->interval())
        TimerAnim->start();
}

// Positions 1 to 5 map to 100, 50, 30, 20 and 10 ms, so moving right steps faster; any other
// position keeps the current interval.
void TFMain::sbVElocidadChange() {
    static constexpr int kInterval[] = {100, 50, 30, 20, 10};
    const int position = sbVElocidad->value();
    if (position >= 1 && position <= 5)
        TimerAnim->setInterval(kInterval[position - 1]);
}
