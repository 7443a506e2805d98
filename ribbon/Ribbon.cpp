#include "ribbon/Ribbon.h"

#include "ribbon/RibbonButton.h"
#include "ribbon/RibbonTheme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ribbon {
namespace {

constexpr int CaptionRowHeight = 24;
constexpr int TabRowHeight = 24;
constexpr int PageAreaTop = CaptionRowHeight + TabRowHeight;
constexpr int OrbSize = 40;
constexpr int OrbLeft = 5;
constexpr int RowsLeft = OrbLeft + OrbSize + 5;
constexpr int HelpButtonWidth = 22;
const char *const DefaultStyle = "Ribbon - Luna";

// Three bars, for a program that has no window icon of its own.
QIcon menuGlyph() {
    const int size = 24;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int y : {6, 11, 16}) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(5, y, 14, 3), 1.5, 1.5);
        painter.fillPath(bar.translated(0, 1), QColor(0, 0, 0, 90));
        painter.fillPath(bar, Qt::white);
    }
    return QIcon(pixmap);
}

} // namespace

Ribbon::Ribbon(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(FixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("ribbonPageArea"));
    m_pageArea->setAttribute(Qt::WA_StyledBackground);
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(1, 1, 1, 1);
    m_pageLayout->setSpacing(0);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setElideMode(Qt::ElideNone);
    connect(m_tabBar, &QTabBar::currentChanged, this, &Ribbon::onTabBarCurrentChanged);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ribbonApplicationMenu"));
    m_menu->setToolTipsVisible(true);
    connect(m_menu, &QMenu::aboutToShow, this, &Ribbon::rebuildRecentActions);

    m_applicationButton = new QToolButton(this);
    m_applicationButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setMenu(m_menu);
    m_applicationButton->setIconSize(QSize(24, 24));
    const QIcon windowIcon = this->windowIcon();
    m_applicationButton->setIcon(windowIcon.isNull() ? menuGlyph() : windowIcon);

    m_quickAccess = new QWidget(this);
    m_quickAccess->setObjectName(QStringLiteral("ribbonQuickAccess"));
    m_quickAccessLayout = new QHBoxLayout(m_quickAccess);
    m_quickAccessLayout->setContentsMargins(0, 0, 0, 0);
    m_quickAccessLayout->setSpacing(1);

    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("ribbonCaption"));
    m_captionLabel->setTextFormat(Qt::PlainText);
    m_captionLabel->setAlignment(Qt::AlignCenter);

    m_helpButton = new QToolButton(this);
    m_helpButton->setObjectName(QStringLiteral("ribbonHelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    connect(m_helpButton, &QToolButton::clicked, this, &Ribbon::helpButtonClicked);

    setStyleName(QLatin1String(DefaultStyle));
    layoutChrome();
    m_captionLabel->installEventFilter(this);
}

Ribbon::~Ribbon() = default;

void Ribbon::setCaption(const QString &caption) {
    m_caption = caption;
    m_captionLabel->setAccessibleName(caption);
    m_applicationButton->setAccessibleName(caption);
    layoutChrome();
}

RibbonPage *Ribbon::addPage(const QString &objectName, const QString &caption, bool hasTab) {
    auto *page = new RibbonPage(this, hasTab, m_pageArea);
    page->setObjectName(objectName);
    m_syncing = true;
    m_tabBar->addTab(caption);
    m_syncing = false;
    m_pages.append(page);
    page->setCaption(caption);
    m_pageLayout->addWidget(page);
    if (!m_active && hasTab)
        showPage(page);
    else
        syncTabBar();
    return page;
}

int Ribbon::tabCount() const {
    return tabPages().size();
}

QString Ribbon::tabCaption(int index) const {
    const RibbonPage *page = tabPage(index);
    return page ? page->caption() : QString();
}

RibbonPage *Ribbon::tabPage(int index) const {
    return tabPages().value(index);
}

int Ribbon::tabIndex() const {
    return m_active ? tabPages().indexOf(m_active) : -1;
}

void Ribbon::setTabIndex(int index) {
    if (index < 0 || index >= tabCount())
        return;
    if (RibbonPage *page = nextShownTab(index))
        showPage(page);
}

void Ribbon::setActivePage(RibbonPage *page) {
    if (!page || !m_pages.contains(page))
        return;
    if (page->hasTab())
        setTabIndex(tabPages().indexOf(page));
    else
        showPage(page);
}

void Ribbon::addRecentItem(const QString &caption, const QString &hint) {
    m_recent.append({caption, hint});
    rebuildRecentActions();
}

void Ribbon::clearRecentItems() {
    m_recent.clear();
    rebuildRecentActions();
}

void Ribbon::addQuickAccessAction(QAction *action) {
    m_quickAccessLayout->addWidget(
        new RibbonButton(action, RibbonButton::Kind::QuickAccess, m_quickAccess));
    layoutChrome();
}

void Ribbon::setStyleName(const QString &name) {
    if (ribbonStyleSheet(name).isEmpty())
        return;
    m_styleName = name;
    applyStyle();
}

// A style sheet set while the widget has no parent, or in the middle of getting one, keeps it
// from ever taking its parent's font (the main window's Tahoma 8); a ribbon made without parent
// gets its sheet when it is first shown.
void Ribbon::applyStyle() {
    if (!parentWidget() && !isVisible())
        return;
    setStyleSheet(windowFontRule() + ribbonStyleSheet(m_styleName));
    m_styleApplied = true;
    layoutChrome(); // the caption's room is measured in the font the new style gives it
}

// Under a style sheet a control that takes its font anew takes the application's, not its
// window's: each new style would make the ribbon's texts grow past their buttons. The sheet
// itself names the window's font.
QString Ribbon::windowFontRule() const {
    const QFont shown = parentWidget() ? parentWidget()->font() : font();
    const QString size = shown.pointSizeF() > 0
                             ? QString::number(shown.pointSizeF()) + QStringLiteral("pt")
                             : QString::number(shown.pixelSize()) + QStringLiteral("px");
    return QStringLiteral("ribbon--Ribbon, ribbon--Ribbon * { font-family: \"%1\"; "
                          "font-size: %2; }\n")
        .arg(shown.family(), size);
}

QStringList Ribbon::styleNames() {
    return ribbonStyleNames();
}

void Ribbon::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChrome();
}

bool Ribbon::event(QEvent *event) {
    if (event->type() == QEvent::Show && !m_styleApplied)
        applyStyle();
    if (event->type() == QEvent::WindowIconChange) {
        const QIcon icon = windowIcon();
        m_applicationButton->setIcon(icon.isNull() ? menuGlyph() : icon);
    }
    return QWidget::event(event);
}

bool Ribbon::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_captionLabel && event->type() == QEvent::FontChange)
        layoutChrome();
    return QWidget::eventFilter(watched, event);
}

void Ribbon::pageCaptionChanged(RibbonPage *page) {
    const int barIndex = m_pages.indexOf(page);
    if (barIndex >= 0)
        m_tabBar->setTabText(barIndex, page->caption());
}

void Ribbon::pageTabVisibilityChanged(RibbonPage *page) {
    if (!page->hasTab())
        return;
    if (page == m_active && !page->isTabVisible())
        showPage(nextShownTab(tabPages().indexOf(page) + 1));
    else if (!m_active && page->isTabVisible())
        showPage(page);
    else
        syncTabBar();
}

QList<RibbonPage *> Ribbon::tabPages() const {
    QList<RibbonPage *> result;
    for (RibbonPage *page : m_pages) {
        if (page->hasTab())
            result.append(page);
    }
    return result;
}

RibbonPage *Ribbon::nextShownTab(int fromIndex) const {
    const QList<RibbonPage *> tabs = tabPages();
    for (int step = 0; step < tabs.size(); ++step) {
        RibbonPage *page = tabs[(fromIndex + step) % tabs.size()];
        if (page->isTabVisible())
            return page;
    }
    return nullptr;
}

void Ribbon::showPage(RibbonPage *page) {
    if (page != m_active) {
        if (m_active)
            m_active->display(false);
        m_active = page;
        if (page)
            page->display(true);
    }
    syncTabBar();
}

// The tab bar is only a view of the pages: one tab per page, shown for a page whose tab is
// visible and, while it is on screen, for a page without tab. A tab that is not shown is also
// disabled, which switches its mnemonic off.
void Ribbon::syncTabBar() {
    m_syncing = true;
    bool changed = false;
    for (int i = 0; i < m_pages.size(); ++i) {
        const RibbonPage *page = m_pages[i];
        const bool shown = page->hasTab() ? page->isTabVisible() : page == m_active;
        if (m_tabBar->isTabVisible(i) == shown)
            continue;
        m_tabBar->setTabVisible(i, shown);
        m_tabBar->setTabEnabled(i, shown);
        changed = true;
    }
    // Setting a tab's visibility to what it already is cancels the tab bar's pending layout
    // (Qt 6.4), which left shown tabs without width and gaps where hidden ones had been; so only
    // changes are passed on, and then a full layout is asked for (setting the elide mode runs
    // one).
    if (changed)
        m_tabBar->setElideMode(m_tabBar->elideMode());
    if (m_active)
        m_tabBar->setCurrentIndex(m_pages.indexOf(m_active));
    m_syncing = false;
}

// Every change that does not come from syncTabBar is the user's: a click, the arrow keys, the
// wheel or a tab's mnemonic.
void Ribbon::onTabBarCurrentChanged(int barIndex) {
    if (m_syncing)
        return;
    RibbonPage *page = m_pages.value(barIndex);
    if (!page || page == m_active || !page->hasTab()) {
        syncTabBar();
        return;
    }
    const int newIndex = tabPages().indexOf(page);
    bool allowChange = true;
    emit tabChanging(newIndex, tabIndex(), &allowChange);
    if (!allowChange || !page->isTabVisible()) {
        syncTabBar();
        return;
    }
    showPage(page);
    emit tabChanged(newIndex);
}

void Ribbon::rebuildRecentActions() {
    // Later, not now: the click handler of an entry may well add another entry.
    for (QAction *action : std::as_const(m_recentActions)) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    if (m_recent.isEmpty())
        return;
    if (!m_menu->actions().isEmpty()) {
        auto *separator = new QAction(m_menu);
        separator->setSeparator(true);
        m_menu->addAction(separator);
        m_recentActions.append(separator);
    }
    for (const RecentItem &item : std::as_const(m_recent)) {
        auto *action = new QAction(
            QString(item.caption).replace(QLatin1Char('&'), QStringLiteral("&&")), m_menu);
        action->setToolTip(item.hint);
        action->setStatusTip(item.hint);
        connect(action, &QAction::triggered, this,
                [this, item] { emit recentItemClicked(item.caption, item.hint); });
        m_menu->addAction(action);
        m_recentActions.append(action);
    }
}

void Ribbon::layoutChrome() {
    const int w = width();
    m_applicationButton->setGeometry(OrbLeft, (PageAreaTop - OrbSize) / 2, OrbSize, OrbSize);

    const int quickWidth = m_quickAccessLayout->count() ? m_quickAccess->sizeHint().width() : 0;
    m_quickAccess->setGeometry(RowsLeft, 1, quickWidth, CaptionRowHeight - 2);

    // Centred on the whole ribbon when there is room, else just right of the quick-access bar.
    const QFontMetrics metrics(m_captionLabel->font());
    const int textWidth = metrics.horizontalAdvance(m_caption) + 6;
    const int left = qMax(RowsLeft + quickWidth + 12, (w - textWidth) / 2);
    const int room = qMax(0, w - 8 - left);
    m_captionLabel->setText(metrics.elidedText(m_caption, Qt::ElideRight, room));
    m_captionLabel->setGeometry(left, 0, qMin(textWidth, room), CaptionRowHeight);

    // One pixel into the page area, so that the current tab covers the frame's top line.
    m_tabBar->setGeometry(RowsLeft, CaptionRowHeight, qMax(0, w - RowsLeft - HelpButtonWidth - 10),
                          TabRowHeight + 1);
    m_helpButton->setGeometry(w - HelpButtonWidth - 5, CaptionRowHeight + 2, HelpButtonWidth,
                              TabRowHeight - 4);
    m_pageArea->setGeometry(2, PageAreaTop, qMax(0, w - 4), FixedHeight - PageAreaTop - 2);
    m_tabBar->raise();
}

} // namespace ribbon
