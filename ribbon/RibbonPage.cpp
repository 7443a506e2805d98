/*
 * Lays a ribbon page's groups out from left to right, ahead of a trailing stretch, and gives
 * setVisible two meanings. Called by the program, setVisible records whether the page's tab is
 * visible and tells the owning Ribbon. display, used by the ribbon, really puts the widget on
 * screen or takes it off. Caption changes are reported to the Ribbon as well.
 */
#include "ribbon/RibbonPage.h"

#include "ribbon/Ribbon.h"
#include "ribbon/RibbonButton.h"
#include "ribbon/RibbonGroup.h"

#include <QHBoxLayout>

namespace ribbon {

RibbonPage::RibbonPage(Ribbon *ribbon, bool hasTab, QWidget *parent)
    : QWidget(parent), m_ribbon(ribbon), m_hasTab(hasTab) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    // Every page starts off screen with an explicit state, so that showing the ribbon never
    // shows a page through this class's setVisible.
    display(false);
}

void RibbonPage::setCaption(const QString &caption) {
    m_caption = caption;
    setAccessibleName(RibbonButton::plainCaption(caption));
    m_ribbon->pageCaptionChanged(this);
}

RibbonGroup *RibbonPage::addGroup(const QString &objectName, const QString &caption) {
    auto *group = new RibbonGroup(this);
    group->setObjectName(objectName);
    group->setCaption(caption);
    // count() - 1 is the stretch's slot, so with two groups already in place (count 3) the new
    // group goes to index 2, just before the stretch.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

void RibbonPage::setVisible(bool visible) {
    // While display is running, the call is a real show or hide of the widget, and the tab state
    // is left alone.
    if (m_displaying) {
        QWidget::setVisible(visible);
        return;
    }
    // A repeated value returns early, so the ribbon is told only of real changes.
    if (m_tabVisible == visible)
        return;
    m_tabVisible = visible;
    m_ribbon->pageTabVisibilityChanged(this);
}

void RibbonPage::display(bool shown) {
    m_displaying = true;
    QWidget::setVisible(shown);
    m_displaying = false;
}

} // namespace ribbon
