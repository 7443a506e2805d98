// The shell of the main window: log, information panel, command enabling, ribbon and page
// navigation, and files dropped from the file manager.
#include "ui/FormMain.h"

#include "lang/Language.h"
#include "widgets/ColorBox.h"
#include "widgets/Dialogs.h"
#include "platform/FormatSettings.h"
#include "ribbon/Ribbon.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTime>

#include <exception>

// Appends one line to the log memo and scrolls to it. With AWithTime, the line starts with the
// current time, using the program-wide separator. For example, with ':' at 14:05:09 the line reads
// "14:05:09  -->  text", with two spaces before the arrow.
void TFMain::_Log(const QString &AStr, bool AWithTime) {
    QString line = AStr;
    if (AWithTime) {
        const QChar sep = platform::FormatSettings::programWide().timeSeparator;
        const QString format = QStringLiteral("hh%1mm%1ss ").arg(sep);
        line = QTime::currentTime().toString(format) + QStringLiteral(" -->  ") + AStr;
    }
    mmLog->appendPlainText(line);
    mmLog->ensureCursorVisible();
}

// Right and Bottom are left + width and top + height, one past QRect's own right() and bottom().
// For example, left 10 and width 5 log Right 15, where right() would give 14.
void TFMain::_LogRect(const QString &ATitle, const QRect &ARect) {
    const QString dots22(22, QChar(0xB7));
    mmLog->appendPlainText(ATitle + dots22);
    mmLog->appendPlainText(QStringLiteral("   Left:   %1").arg(ARect.left()));
    mmLog->appendPlainText(QStringLiteral("   Top:    %1").arg(ARect.top()));
    mmLog->appendPlainText(QStringLiteral("   Right:  %1").arg(ARect.left() + ARect.width()));
    mmLog->appendPlainText(QStringLiteral("   Bottom: %1").arg(ARect.top() + ARect.height()));
    mmLog->appendPlainText(QString(45, QChar(0xB7)));
    mmLog->ensureCursorVisible();
}

namespace {

// Asking past the last block gives an empty string, so callers may read more lines than the memo
// holds.
QString memoLine(const QPlainTextEdit *memo, int line) {
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    return block.isValid() ? block.text() : QString();
}

// The kind number selects the resource picture, so kind 2 loads ":/pictures/info2.svg".
QPixmap infoPicture(int kind) {
    return QPixmap(QStringLiteral(":/pictures/info%1.svg").arg(kind));
}

} // namespace

void TFMain::MostrarPanelInfo(TTipoInfoPanel kind, bool visible) {
    if (visible) {
        imgPanelInfo->clear();
        ActualPanelInfo = kind;
        imgPanelInfo->setPixmap(infoPicture(kind));
        // Lets the window handle pending events, such as painting the new picture, while the panel
        // is being filled.
        QCoreApplication::processEvents();
        QStringList lines;
        for (int i = 0; i < 3; ++i)
            lines << memoLine(mmCuadroMensajes, 3 * kind + i);
        QCoreApplication::processEvents();
        lines << (kind == tiArrastre && !StrAcceptTypes.isEmpty() ? StrAcceptTypes : QString());
        placeInfoPanel(lines);
        mmPanelInfo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    pnlArrastrar->setVisible(visible);
    if (visible)
        pnlArrastrar->raise();
    // Repaints in both cases so that showing or hiding appears at once.
    pnlArrastrar->repaint();
}

// Sized for its lines and centred on the client panel.
void TFMain::placeInfoPanel(const QStringList &lines) {
    fitInfoPanel(lines);
    centreInfoPanel();
}

// A language file writes the panel's lines itself: the panel grows to hold them.
void TFMain::refitInfoPanel() {
    // Reads back every block of the memo, including any lines a language file wrote, so that the
    // size fits the text actually shown.
    QStringList lines;
    for (int i = 0; i < mmPanelInfo->document()->blockCount(); ++i)
        lines << memoLine(mmPanelInfo, i);
    placeInfoPanel(lines);
}

// The panel's design size (404 x 70) holds its texts in Tahoma; with the fonts a Linux desktop
// has, or a longer translation, it grows until every line shows whole.
void TFMain::fitInfoPanel(const QStringList &lines) {
    // The width adds the frame on both sides, the layout margins, the picture, the layout spacing,
    // the widest line and the memo's text margin. The height adds the frame, the margins, one
    // lineSpacing per line and the same text margin. Neither ever drops below 404 by 70.
    const QFontMetrics metrics(mmPanelInfo->font());
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    const int margin = 2 * int(mmPanelInfo->document()->documentMargin()) + 4;
    const QMargins outer = pnlArrastrar->layout()->contentsMargins();
    const int frame = 2 * pnlArrastrar->frameWidth();
    const int width = frame + outer.left() + outer.right() + imgPanelInfo->width() +
                      pnlArrastrar->layout()->spacing() + textWidth + margin;
    const int height =
        frame + outer.top() + outer.bottom() + int(lines.size()) * metrics.lineSpacing() + margin;
    pnlArrastrar->setFixedSize(qMax(404, width), qMax(70, height));
}

// Lists, by object name, the actions and widgets that need an open track; ActivarAcciones enables
// or disables this list as a whole.
QList<QObject *> TFMain::trackCommands() const {
    QList<QObject *> set;
    for (const char *name : {"ActionVerGraficoTrack",
                             "ActionVerGraficoMaps",
                             "ActionVerGraficoPerfil",
                             "ActionVerIBPIndex",
                             "ActionCerrarRuta",
                             "ActionZoomIn",
                             "ActionZoomOut",
                             "ActionVerGrid",
                             "ActionGraficoEdicion",
                             "ActionGraficoMover",
                             "ActionCentrarGraficoRuta",
                             "ActionVerConPuntos",
                             "ActionVerConLineas",
                             "ActionImprimirRuta",
                             "ActionExporGraficotBMP",
                             "colbFondoGrafico",
                             "colbLinea",
                             "ActionImprimirGoogleMaps",
                             "ActionGrabarImagen",
                             "ActionVerGoogleEarth",
                             "ActionPerfilVerRelleno",
                             "ActionImprimirPerfil",
                             "ActionGrabarPerfilImagen",
                             "ActionGrabarIBPIndex",
                             "ActionRecalcularIBP",
                             "ActionImprimirIBPIndex",
                             "ActionConvertPLT",
                             "ActionConvertKML",
                             "ActionPLayAnim",
                             "ActionStopAnim",
                             "ActionPauseAnim",
                             "sbAnimacion",
                             "sbVElocidad"})
        set << component(QString::fromLatin1(name));
    return set;
}

// Each member is enabled through QAction or QWidget, whichever it is. When m_withoutWebViews is
// set, the web-view commands end up disabled even if value is true, because this step runs after
// the loop.
void TFMain::ActivarAcciones(bool value) {
    for (QObject *member : trackCommands()) {
        if (auto *a = qobject_cast<QAction *>(member))
            a->setEnabled(value);
        else if (auto *w = qobject_cast<QWidget *>(member))
            w->setEnabled(value);
    }
    if (m_withoutWebViews)
        for (const char *name :
             {"ActionVerGraficoMaps", "ActionVerIBPIndex", "ActionImprimirGoogleMaps",
              "ActionGrabarImagen", "ActionGrabarIBPIndex", "ActionRecalcularIBP",
              "ActionImprimirIBPIndex"})
            action(QString::fromLatin1(name))->setEnabled(false);
}

void TFMain::VerPaginasRibbon(bool value) {
    _Log(QStringLiteral("RibbonMain.Tabs.Count: ") + QString::number(RibbonMain->tabCount()),
         false);
    for (int i = 0; i < RibbonMain->tabCount(); ++i)
        _Log(QStringLiteral("Caption(%1):%2").arg(i).arg(RibbonMain->tabCaption(i)), false);
    // The four track pages show only when value is true; the map and IBP pages stay hidden
    // whenever m_withoutWebViews is set.
    for (ribbon::RibbonPage *page : {rpPerfil, rpGoogleMaps, rpGrafico, rpIBPIndex})
        page->setVisible(value &&
                         !(m_withoutWebViews && (page == rpGoogleMaps || page == rpIBPIndex)));
}

// Returns at once, leaving *allowChange untouched, when no track record set is open and EXECLocal
// is false. With no track path, the central pages go back to the route data sheet and are hidden.
// Otherwise the animation is stopped, the change is allowed, and the sheet paired with the new
// tab's page is shown. A page that is not in the table leaves the current sheet as it is.
void TFMain::RibbonMainTabChange(int newIndex, int oldIndex, bool *allowChange) {
    Q_UNUSED(oldIndex);
    if (!trackRecordSetOpen() && !EXECLocal)
        return;
    if (FTrackPath.isEmpty()) {
        pcCentral->setCurrentWidget(tsDatosRuta);
        pcCentral->setVisible(false);
        return;
    }
    action(QStringLiteral("ActionStopAnim"))->trigger();
    *allowChange = true;
    _Log(QString::fromLatin1(RibbonMain->metaObject()->className()) + QLatin1Char(' ') +
             RibbonMain->objectName(),
         false);
    const struct {
        ribbon::RibbonPage *page;
        QWidget *sheet;
    } pages[] = {{rpLog, tsLog},           {rpGrafico, tsGraficoRuta},   {rpRuta, tsDatosRuta},
                 {rpIBPIndex, tsIBPIndex}, {rpGoogleMaps, tsGoogleMaps}, {rpPerfil, tsPerfil}};
    ribbon::RibbonPage *page = RibbonMain->tabPage(newIndex);
    for (const auto &p : pages)
        if (p.page == page)
            pcCentral->setCurrentWidget(p.sheet);
}

void TFMain::ActionSiguienteTabExecute() {
    RibbonMain->setTabIndex((RibbonMain->tabIndex() + 1) % RibbonMain->tabCount());
}

void TFMain::ActionVerGraficoTrackExecute() {
    pcCentral->setCurrentWidget(tsGraficoRuta);
    RibbonMain->setActivePage(rpGrafico);
    action(QStringLiteral("ActionCentrar"))->trigger();
}

void TFMain::ActionVerGraficoMapsExecute() {
    pcCentral->setCurrentWidget(tsGoogleMaps);
    RibbonMain->setActivePage(rpGoogleMaps);
}

void TFMain::ActionVerGraficoPerfilExecute() {
    try {
        pcCentral->setCurrentWidget(tsPerfil);
        RibbonMain->setActivePage(rpPerfil);
    } catch (...) {
        // The switch to the profile page ignores every error.
    }
}

void TFMain::ActionVerIBPIndexExecute() {
    pcCentral->setCurrentWidget(tsIBPIndex);
    RibbonMain->setActivePage(rpIBPIndex);
}

void TFMain::ActionVerDatosExecute() {
    pcCentral->setCurrentWidget(tsDatosRuta);
}

void TFMain::ActionVerGraficoExecute() {
    pcCentral->setCurrentWidget(tsGraficoRuta);
}

void TFMain::ActionVerPerfilExecute() {
    pcCentral->setCurrentWidget(tsPerfil);
}

// Drops arrive on the memo's viewport, not on the memo itself, so the viewport is the object that
// accepts drops and is filtered.
void TFMain::installDropTarget() {
    mmPanelInfo->setAcceptDrops(true);
    mmPanelInfo->viewport()->setAcceptDrops(true);
    mmPanelInfo->viewport()->installEventFilter(this);
    // The panel stays centred when the client panel changes size.
    pnlBack->installEventFilter(this);
}

// Uses integer halves: with pnlBack 1000 wide and the panel 404 wide, x = 500 - 202 = 298.
void TFMain::centreInfoPanel() {
    pnlArrastrar->move(pnlBack->width() / 2 - pnlArrastrar->width() / 2,
                       pnlBack->height() / 2 - pnlArrastrar->height() / 2);
}

// A resize of pnlBack recentres the panel and still goes on to the base filter. On the memo
// viewport, drag enter and move are accepted only when they carry URLs and the panel is visible.
// Either way they are consumed, so the memo's own drag handling never sees them.
bool TFMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnlBack && event->type() == QEvent::Resize)
        centreInfoPanel();
    if (watched != mmPanelInfo->viewport())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls() && pnlArrastrar->isVisible())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    // Only local files are passed on; other URLs in the drop are dropped silently.
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        QStringList files;
        for (const QUrl &url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        drop->acceptProposedAction();
        widgets::runHandler([this, &files] { TratarDropFiles(files); });
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// Loads only the first file, and does nothing if the list is empty or the panel has been hidden. A
// std::exception from CargarTrack becomes a translated error box, while other exceptions pass on
// to the caller.
void TFMain::TratarDropFiles(const QStringList &files) {
    if (files.isEmpty() || !pnlArrastrar->isVisible())
        return;
    const QString first = files.constFirst();
    try {
        CargarTrack(first);
    } catch (const std::exception &) {
        widgets::dialogs().messageBox(TraducirTexto(QStringLiteral("_STR_MI_INCORRECTTRACK"),
                                                    QStringLiteral("Fichero de track incorrecto.")),
                                      widgets::MessageType::Error, widgets::Ok);
    }
}
