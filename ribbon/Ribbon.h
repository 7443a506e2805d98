#pragma once

#include "ribbon/RibbonGroup.h"
#include "ribbon/RibbonPage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace ribbon {

/// An Office-style ribbon, 143 pixels high: a caption row with the application button and the
/// quick-access buttons, a tab row with the help button at its right, and the active page's
/// groups. Built from QTabBar, QToolButton and QMenu so that assistive tools see every command.
///
/// Tab indexes count every page that has a tab, hidden or not, in the order the pages were
/// added; a hidden page keeps its index and its place. Pages without tab have no index.
class Ribbon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    static constexpr int FixedHeight = 143;

    struct RecentItem {
        QString caption;
        QString hint;
    };

    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    /// The title shown centred in the caption row.
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    /// The first page with a tab becomes the active page. A page without tab (hasTab false)
    /// is shown only through setActivePage; while it is shown its caption stands in the tab
    /// row as the current tab.
    RibbonPage *addPage(const QString &objectName, const QString &caption, bool hasTab = true);
    QList<RibbonPage *> pages() const { return m_pages; }

    int tabCount() const;
    QString tabCaption(int index) const;
    RibbonPage *tabPage(int index) const;

    /// -1 while a page without tab, or no page, is shown.
    int tabIndex() const;
    /// Program change: emits nothing. An index out of range is ignored; a hidden tab gives way
    /// to the next shown tab after it (wrapping round).
    void setTabIndex(int index);

    RibbonPage *activePage() const { return m_active; }
    /// Program change: emits nothing. A page with a hidden tab goes as setTabIndex says.
    void setActivePage(RibbonPage *page);

    /// The application button's menu; the program adds its actions, and the recent list
    /// follows them after a separator.
    QMenu *applicationMenu() { return m_menu; }
    /// Entries are kept and shown in the order they were added, the newest last. The
    /// same file may stand several times.
    void addRecentItem(const QString &caption, const QString &hint);
    void clearRecentItems();
    QList<RecentItem> recentItems() const { return m_recent; }

    void addQuickAccessAction(QAction *action);

    /// One of styleNames(); another name leaves the style as it is.
    void setStyleName(const QString &name);
    QString styleName() const { return m_styleName; }
    static QStringList styleNames();

    QToolButton *applicationButton() const { return m_applicationButton; }
    QToolButton *helpButton() const { return m_helpButton; }
    QTabBar *tabBar() const { return m_tabBar; }

signals:
    /// Only when the user changes the tab (mouse, keys, mnemonic), before the change; setting
    /// *allowChange to false keeps the current page. oldIndex is -1 when a page without tab
    /// was shown.
    void tabChanging(int newIndex, int oldIndex, bool *allowChange);
    /// After a user tab change that was allowed.
    void tabChanged(int newIndex);
    void recentItemClicked(const QString &caption, const QString &hint);
    void helpButtonClicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class RibbonPage;
    void pageCaptionChanged(RibbonPage *page);
    void pageTabVisibilityChanged(RibbonPage *page);

    QList<RibbonPage *> tabPages() const;
    RibbonPage *nextShownTab(int fromIndex) const;
    void showPage(RibbonPage *page);
    void syncTabBar();
    void onTabBarCurrentChanged(int barIndex);
    void rebuildRecentActions();
    void layoutChrome();
    void applyStyle();
    QString windowFontRule() const;

    QString m_caption;
    QString m_styleName;
    QList<RibbonPage *> m_pages; // in the order added; the tab bar holds one tab per page
    RibbonPage *m_active = nullptr;
    bool m_syncing = false;
    bool m_styleApplied = false;

    QToolButton *m_applicationButton = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_quickAccess = nullptr;
    QHBoxLayout *m_quickAccessLayout = nullptr;
    QLabel *m_captionLabel = nullptr;
    QTabBar *m_tabBar = nullptr;
    QToolButton *m_helpButton = nullptr;
    QWidget *m_pageArea = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;

    QList<RecentItem> m_recent;
    QList<QAction *> m_recentActions; // the separator first, when there is one
};

} // namespace ribbon
