/*
 * Tests the Ribbon widget. A tab change made by the user is first offered through tabChanging,
 * which can refuse it, and only then reported by tabChanged; a change made by the program emits
 * neither signal. Hidden pages drop out of the tab bar but keep their tab index and order.
 * Recent-item menu entries, styles, group layout, buttons bound to actions and the caption row are
 * also checked. The fixture builds a window with six tabbed pages and one page without a tab, and
 * tests act as the user by sending synthetic mouse and key events to the tab bar.
 */
#include "ribbon/Ribbon.h"

#include "RibbonTabsOnScreen.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using ribbon::ButtonSize;
using ribbon::Ribbon;
using ribbon::RibbonGroup;
using ribbon::RibbonPage;

namespace {

// Every emission of a signal, with its arguments.
template <typename Sender, typename... Args>
auto spy(Sender *sender, void (Sender::*signal)(Args...)) {
    // The vector is held by shared pointer so that the connected lambda and the test share it.
    // decay_t makes arguments such as const QString & be stored by value.
    auto calls = std::make_shared<std::vector<std::tuple<std::decay_t<Args>...>>>();
    // The sender itself is the context object, so the connection ends when the sender is
    // destroyed.
    QObject::connect(sender, signal, sender,
                     [calls](Args... args) { calls->emplace_back(args...); });
    return calls;
}

struct TabChange {
    int newIndex;
    int oldIndex;
    // This is tabIndex() read inside the tabChanging handler. Equal to oldIndex means the question
    // was asked before the switch.
    int indexDuringSignal;
};

// The main window's six tabs, with the log page (no tab) between the fifth and the sixth so
// that tab indexes and the tab bar's own positions differ.
class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(838, 200);
        ribbon = new Ribbon(m_window.get());
        ribbon->setGeometry(0, 0, 838, Ribbon::FixedHeight);
        const char *const pages[][2] = {{"rpRuta", "&Rutas"},
                                        {"rpGrafico", "&Gráfico ruta"},
                                        {"rpGoogleMaps", "&Google Maps"},
                                        {"rpPerfil", "&Perfil de ruta"},
                                        {"rpIBPIndex", "&IBPIndex"}};
        for (const auto &page : pages)
            tabs.append(ribbon->addPage(page[0], QString::fromUtf8(page[1])));
        // The false argument makes a page with no tab. Tab indexes skip it, so "Más..." is tab
        // index 5 and the ribbon counts six tabs.
        logPage = ribbon->addPage("rpLog", "Log", false);
        tabs.append(ribbon->addPage("rpMas", QString::fromUtf8("Más...")));
        m_window->show();
        // Processing events lets showing and layout finish, so tab rectangles are real before any
        // click is aimed at them.
        QApplication::processEvents();
    }

    // Destroying the window also destroys the ribbon, which is its child. The next SetUp assigns
    // ribbon again.
    void TearDown() override { m_window.reset(); }

    QTabBar *bar() const { return ribbon->tabBar(); }

    QStringList shownTabs() const { return testsupport::shownTabCaptions(bar()); }

    void expectTabsSideBySide(const char *when) const {
        testsupport::expectTabsSideBySide(bar(), when);
    }

    // Hidden tabs and the shown log caption make tab-bar positions differ from ribbon tab indexes,
    // so tabs are looked up by caption. Returns -1 when no tab has that caption.
    int barIndexOf(const QString &caption) const {
        for (int i = 0; i < bar()->count(); ++i) {
            if (bar()->tabText(i) == caption)
                return i;
        }
        return -1;
    }

    void clickTab(const QString &caption) {
        const QPoint at = bar()->tabRect(barIndexOf(caption)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A press with the left button held, then a release with no buttons held, both at the
            // tab's centre, so the tab bar handles them as a real click.
            QMouseEvent event(type, at, bar()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(bar(), &event);
        }
    }

    void pressKey(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar(), &event);
    }

    // Records every tabChanging, answering with *allow.
    void recordChanges(const bool *allow) {
        // The answer is read through the pointer at each emission, so a test can change it between
        // clicks without connecting again.
        QObject::connect(ribbon, &Ribbon::tabChanging, ribbon,
                         [this, allow](int newIndex, int oldIndex, bool *allowChange) {
                             changes.push_back({newIndex, oldIndex, ribbon->tabIndex()});
                             *allowChange = *allow;
                         });
    }

    Ribbon *ribbon = nullptr;
    QList<RibbonPage *> tabs;
    RibbonPage *logPage = nullptr;
    std::vector<TabChange> changes;

private:
    std::unique_ptr<QWidget> m_window;
};

TEST_F(RibbonTest, UserTabClickAsksFirstAndCanBeRefused) {
    struct Case {
        bool allow;
        int indexAfter;
    };
    bool allow = true;
    recordChanges(&allow);
    auto changed = spy(ribbon, &Ribbon::tabChanged);
    for (const Case c : {Case{true, 3}, Case{false, 0}}) {
        SCOPED_TRACE(c.allow);
        // setTabIndex is a program change and emits nothing, so it resets the page without adding
        // to changes.
        ribbon->setTabIndex(0);
        changes.clear();
        changed->clear();
        allow = c.allow;

        clickTab("&Perfil de ruta");

        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].newIndex, 3);
        EXPECT_EQ(changes[0].oldIndex, 0);
        EXPECT_EQ(changes[0].indexDuringSignal, 0); // asked before the change
        // An allowed click ends on tab 3 and emits tabChanged once. A refused click stays on tab
        // 0, leaves page 3 hidden, emits no tabChanged, and moves the tab bar's current tab back
        // to tab 0's caption.
        EXPECT_EQ(ribbon->tabIndex(), c.indexAfter);
        EXPECT_EQ(ribbon->activePage(), tabs[c.indexAfter]);
        EXPECT_TRUE(tabs[c.indexAfter]->isVisible());
        EXPECT_EQ(tabs[3]->isVisible(), c.allow);
        EXPECT_FALSE(tabs[0]->isVisible() && tabs[3]->isVisible());
        EXPECT_EQ(bar()->tabText(bar()->currentIndex()), ribbon->tabCaption(c.indexAfter));
        ASSERT_EQ(changed->size(), c.allow ? 1u : 0u);
        if (c.allow) {
            EXPECT_EQ(std::get<0>((*changed)[0]), 3);
        }
    }
}

TEST_F(RibbonTest, ArrowKeyIsAUserChangeAndSkipsHiddenTabs) {
    bool allow = true;
    recordChanges(&allow);
    // Tabs 1 to 4 are hidden, so a single right arrow from tab 0 goes straight to tab 5.
    for (const int hidden : {3, 2, 1, 4})
        tabs[hidden]->setVisible(false);

    pressKey(Qt::Key_Right);

    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].newIndex, 5); // "Más...", past the hidden tabs and the log page
    EXPECT_EQ(changes[0].oldIndex, 0);
    EXPECT_EQ(ribbon->activePage(), tabs[5]);
}

TEST_F(RibbonTest, ProgramChangesEmitNothing) {
    auto changing = spy(ribbon, &Ribbon::tabChanging);
    auto changed = spy(ribbon, &Ribbon::tabChanged);

    ribbon->setTabIndex(2);
    EXPECT_EQ(ribbon->activePage(), tabs[2]);
    ribbon->setActivePage(tabs[4]);
    EXPECT_EQ(ribbon->tabIndex(), 4);
    // Out-of-range indexes and a null page are ignored, and the ribbon stays on tab 4.
    ribbon->setTabIndex(6);
    ribbon->setTabIndex(-1);
    ribbon->setActivePage(nullptr);
    EXPECT_EQ(ribbon->tabIndex(), 4);

    // A page without tab shows with its caption as the current tab, and has no tab index.
    ribbon->setActivePage(logPage);
    EXPECT_EQ(ribbon->activePage(), logPage);
    EXPECT_EQ(ribbon->tabIndex(), -1);
    EXPECT_TRUE(logPage->isVisible());
    EXPECT_FALSE(tabs[4]->isVisible());
    EXPECT_EQ(bar()->tabText(bar()->currentIndex()), "Log");
    // The log page is shown but is not counted as a tab.
    EXPECT_EQ(ribbon->tabCount(), 6);

    EXPECT_EQ(changing->size(), 0);
    EXPECT_EQ(changed->size(), 0);

    // Leaving it is a user change from no tab; its caption then leaves the tab row.
    bool allow = true;
    recordChanges(&allow);
    clickTab("&Rutas");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].newIndex, 0);
    EXPECT_EQ(changes[0].oldIndex, -1);
    EXPECT_FALSE(shownTabs().contains("Log"));
}

TEST_F(RibbonTest, HiddenPagesLoseTheirTabButKeepIndexAndPlace) {
    const QStringList all{"&Rutas",          "&Gráfico ruta", "&Google Maps",
                          "&Perfil de ruta", "&IBPIndex",     QString::fromUtf8("Más...")};
    ASSERT_EQ(shownTabs(), all);

    // Tabs are hidden in a mixed order. The check shows that the remaining tabs keep their
    // original order rather than the order of hiding.
    for (const int hidden : {3, 2, 1, 4})
        tabs[hidden]->setVisible(false);
    EXPECT_EQ(shownTabs(), (QStringList{"&Rutas", QString::fromUtf8("Más...")}));
    EXPECT_EQ(ribbon->tabCount(), 6);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(ribbon->tabCaption(i), all[i]);
        EXPECT_EQ(ribbon->tabPage(i), tabs[i]);
    }
    EXPECT_FALSE(tabs[2]->isTabVisible());

    // The next-tab command steps over hidden tabs and wraps from the last to the first.
    ribbon->setTabIndex((ribbon->tabIndex() + 1) % ribbon->tabCount());
    EXPECT_EQ(ribbon->tabIndex(), 5);
    ribbon->setTabIndex((ribbon->tabIndex() + 1) % ribbon->tabCount());
    EXPECT_EQ(ribbon->tabIndex(), 0);

    expectTabsSideBySide("after hiding four tabs");

    for (const int shown : {3, 2, 1, 4})
        tabs[shown]->setVisible(true);
    EXPECT_EQ(shownTabs(), all);
    expectTabsSideBySide("after showing them again");
    // Hiding again and showing in another order, as a closed route and a new load do.
    for (const int hidden : {3, 2, 1, 4})
        tabs[hidden]->setVisible(false);
    QApplication::processEvents();
    expectTabsSideBySide("after a second hide");
    // Showing the tabs in a different order still restores their original places, which is what
    // the side-by-side check then confirms.
    for (const int shown : {1, 2, 3, 4})
        tabs[shown]->setVisible(true);
    QApplication::processEvents();
    expectTabsSideBySide("after a second show");

    tabs[2]->setCaption("Generando...");
    // All tabs are visible here, so position 2 in the tab row is tab 2, and its new caption
    // appears there at once.
    EXPECT_EQ(shownTabs()[2], "Generando...");
}

TEST_F(RibbonTest, HidingTheShownPageMovesToTheNextTabSilently) {
    auto changing = spy(ribbon, &Ribbon::tabChanging);
    ribbon->setTabIndex(4);

    // Hiding the active page moves to the next visible tab, 5. Hiding that page then wraps to tab
    // 0, and neither step asks through tabChanging.
    tabs[4]->setVisible(false);
    EXPECT_EQ(ribbon->activePage(), tabs[5]);
    EXPECT_TRUE(tabs[5]->isVisible());
    EXPECT_FALSE(tabs[4]->isVisible());
    EXPECT_EQ(bar()->tabText(bar()->currentIndex()), tabs[5]->caption());

    tabs[5]->setVisible(false);
    EXPECT_EQ(ribbon->activePage(), tabs[0]); // wraps round
    EXPECT_EQ(changing->size(), 0);
}

TEST_F(RibbonTest, RecentItemsFollowTheMenuActionsInLoadOrder) {
    QMenu *menu = ribbon->applicationMenu();
    menu->addAction("&Abrir ruta...");
    ribbon->addRecentItem("a.gpx", "/rutas/a.gpx");
    ribbon->addRecentItem("b & c.gpx", "/rutas/b & c.gpx");
    // Adding the same caption and hint again makes a second entry rather than moving the first, so
    // there are three items.
    ribbon->addRecentItem("a.gpx", "/rutas/a.gpx");
    menu->addAction(QString::fromUtf8("&Cerrar aplicación"));
    // Recent entries appear after "&Cerrar aplicación", which was added after them, so the menu
    // puts them last, behind a separator, each time it is about to show.
    emit menu->aboutToShow();

    const auto texts = [menu] {
        QStringList result;
        for (const QAction *action : menu->actions())
            result << (action->isSeparator() ? "--" : action->text());
        return result;
    };
    EXPECT_EQ(texts(), (QStringList{"&Abrir ruta...", QString::fromUtf8("&Cerrar aplicación"), "--",
                                    "a.gpx", "b && c.gpx", "a.gpx"}));
    EXPECT_EQ(menu->actions()[3]->toolTip(), "/rutas/a.gpx");
    EXPECT_EQ(menu->actions()[4]->toolTip(), "/rutas/b & c.gpx");
    ASSERT_EQ(ribbon->recentItems().size(), 3);
    EXPECT_EQ(ribbon->recentItems()[1].caption, "b & c.gpx");

    // Choosing an entry loads the file again, which adds an entry from inside the click.
    auto clicked = spy(ribbon, &Ribbon::recentItemClicked);
    QObject::connect(ribbon, &Ribbon::recentItemClicked, ribbon,
                     [this](const QString &caption, const QString &hint) {
                         ribbon->addRecentItem(caption, hint);
                     });
    menu->actions()[4]->trigger();
    // Deferred deletions posted while the click was handled are run here, before the menu is read
    // again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(clicked->size(), 1);
    EXPECT_EQ(std::get<0>((*clicked)[0]), "b & c.gpx");
    EXPECT_EQ(std::get<1>((*clicked)[0]), "/rutas/b & c.gpx");
    // The entry added from inside the click handler is appended at the end like any other, after
    // the entry that was chosen.
    EXPECT_EQ(texts().mid(2), (QStringList{"--", "a.gpx", "b && c.gpx", "a.gpx", "b && c.gpx"}));

    ribbon->clearRecentItems();
    // Clearing removes the separator along with the entries and leaves the menu's own actions.
    EXPECT_EQ(texts(), (QStringList{"&Abrir ruta...", QString::fromUtf8("&Cerrar aplicación")}));
}

TEST_F(RibbonTest, StylesSwitchTheLook) {
    EXPECT_EQ(ribbon->styleName(), "Ribbon - Luna");
    struct Case {
        const char *name;
        bool (*looksRight)(const QColor &);
    };
    // Each style is judged by one pixel of the caption row: dark for Obsidian, blue above red by
    // more than 20 for Luna, and near-grey and light for Silver.
    const Case cases[] = {
        {"Ribbon - Obsidian", [](const QColor &c) { return c.lightness() < 110; }},
        {"Ribbon - Luna", [](const QColor &c) { return c.blue() > c.red() + 20; }},
        {"Ribbon - Silver",
         [](const QColor &c) { return qAbs(c.red() - c.blue()) < 25 && c.lightness() > 180; }},
    };
    ASSERT_EQ(Ribbon::styleNames().size(), 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ribbon->setStyleName(c.name);
        EXPECT_EQ(ribbon->styleName(), c.name);
        EXPECT_FALSE(ribbon->styleSheet().contains('@')); // every colour token filled in
        const QImage picture = ribbon->grab().toImage();
        // The caption row, right of the caption and left of nothing else.
        const QColor chrome = picture.pixelColor(picture.width() - 60, 30);
        EXPECT_TRUE(c.looksRight(chrome)) << chrome.name().toStdString();
    }
    // An unknown name is ignored, and the last style set, Silver, stays in place.
    ribbon->setStyleName("Ribbon - Plaid");
    EXPECT_EQ(ribbon->styleName(), "Ribbon - Silver");
}

TEST_F(RibbonTest, ButtonsFollowTheirActions) {
    QAction open("&Abrir ruta...");
    open.setObjectName("Action1");
    QAction grid("Ver/Ocultar &Grid");
    grid.setObjectName("ActionVerGrid");
    grid.setCheckable(true);
    RibbonGroup *group = tabs[0]->addGroup("rgFichero", "Fichero");
    QToolButton *large = group->addAction(&open);
    // Without a size the button is large, with text under its icon; a small button has text beside
    // its icon.
    QToolButton *small = group->addAction(&grid, ButtonSize::Small);

    EXPECT_EQ(ribbon->findChild<RibbonGroup *>("rgFichero")->caption(), "Fichero");
    // A button's object name is its action's name followed by "Button".
    EXPECT_EQ(large->objectName(), "Action1Button");
    EXPECT_EQ(small->objectName(), "ActionVerGridButton");
    EXPECT_EQ(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(small->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(large->accessibleName(), "Abrir ruta...");
    // The '&' is removed from both the button text and the accessible name, so the button does not
    // take the action's Alt shortcut.
    EXPECT_FALSE(large->text().contains('&')); // no Alt+letter grabbed by the button
    EXPECT_FALSE(large->icon().isNull());      // the drawn stand-in

    auto triggered = spy(&open, &QAction::triggered);
    large->click();
    EXPECT_EQ(triggered->size(), 1);

    // Changes made to the actions after the buttons exist still reach the buttons: text, enabled
    // state, checked state and visibility.
    open.setText("&Open track...");
    open.setEnabled(false);
    grid.setChecked(true);
    EXPECT_EQ(large->accessibleName(), "Open track...");
    EXPECT_FALSE(large->isEnabled());
    EXPECT_FALSE(large->icon().isNull());
    EXPECT_TRUE(small->isChecked());
    open.setVisible(false);
    EXPECT_TRUE(large->isHidden());
}

TEST_F(RibbonTest, SmallItemsStackThreeToAColumn) {
    RibbonGroup *group = tabs[0]->addGroup("RibbonGroup2", QString::fromUtf8("Gráfico de ruta"));
    std::vector<std::unique_ptr<QAction>> actions;
    QList<QToolButton *> buttons;
    // The first three small buttons stack in one column and the fourth starts a new one. addColumn
    // before the fifth forces another column, and the 64-pixel-tall label then takes a column of
    // its own.
    for (int i = 0; i < 5; ++i) {
        actions.push_back(std::make_unique<QAction>(QString("Small %1").arg(i)));
        if (i == 4)
            group->addColumn();
        buttons << group->addAction(actions.back().get(), ButtonSize::Small);
    }
    auto *tall = new QLabel;
    tall->setFixedSize(50, 64);
    group->addWidget(tall);
    QApplication::processEvents();

    EXPECT_EQ(buttons[1]->x(), buttons[0]->x());
    EXPECT_EQ(buttons[2]->x(), buttons[0]->x());
    EXPECT_GT(buttons[1]->y(), buttons[0]->y());
    EXPECT_GT(buttons[3]->x(), buttons[0]->x()); // fourth starts a column
    EXPECT_EQ(buttons[3]->y(), buttons[0]->y());
    EXPECT_GT(buttons[4]->x(), buttons[3]->x()); // addColumn
    EXPECT_GT(tall->x(), buttons[4]->x());       // a tall control stands alone
}

TEST_F(RibbonTest, ChromeHoldsCaptionHelpAndQuickAccess) {
    EXPECT_EQ(ribbon->height(), 143);
    ribbon->setCaption("Vortelan v.1.0");
    EXPECT_EQ(ribbon->findChild<QLabel *>("ribbonCaption")->text(), "Vortelan v.1.0");

    auto help = spy(ribbon, &Ribbon::helpButtonClicked);
    ribbon->helpButton()->click();
    EXPECT_EQ(help->size(), 1);
    EXPECT_EQ(ribbon->applicationButton()->menu(), ribbon->applicationMenu());

    QAction open("&Abrir ruta...");
    open.setObjectName("Action1");
    ribbon->addQuickAccessAction(&open);
    // A quick-access button is named after its action with "QuickAccessButton" appended.
    auto *quick = ribbon->findChild<QToolButton *>("Action1QuickAccessButton");
    ASSERT_NE(quick, nullptr);
    auto triggered = spy(&open, &QAction::triggered);
    quick->click();
    EXPECT_EQ(triggered->size(), 1);
}

} // namespace

namespace {

// A ribbon made first and put into the main window afterwards still takes the window's font.
TEST(RibbonFont, FollowsTheWindowItIsPutInto) {
    QWidget window;
    window.setFont(QFont("Tahoma", 8));
    // The ribbon is built without a parent and given its style and a page before it is reparented.
    // Releasing the pointer hands ownership to the window, which deletes it.
    auto ribbon = std::make_unique<Ribbon>();
    ribbon->setStyleName("Ribbon - Silver");
    ribbon->addPage("rpRuta", "&Rutas");
    ribbon->setParent(&window);
    Ribbon *inWindow = ribbon.release();
    window.show();
    QApplication::processEvents();
    // After reparenting, both the ribbon and its tab bar use the window's 8-point font, and the
    // style chosen before reparenting is kept.
    EXPECT_EQ(inWindow->font().pointSize(), 8);
    EXPECT_EQ(inWindow->tabBar()->font().pointSize(), 8);

    EXPECT_EQ(inWindow->styleName(), "Ribbon - Silver");
}

} // namespace
