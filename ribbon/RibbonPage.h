#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace ribbon {

class Ribbon;
class RibbonGroup;

/// One page of a ribbon: a row of groups. setVisible(false) hides the page's tab and
/// setVisible(true) shows it again in its place; isTabVisible() reads that back (a page without
/// tab only records it). Which page is on screen is the ribbon's business (Ribbon::activePage),
/// so isVisible() is true only for the page being shown.
class RibbonPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    RibbonGroup *addGroup(const QString &objectName, const QString &caption);
    QList<RibbonGroup *> groups() const { return m_groups; }

    /// False for a page that only the program can show (such as a log page).
    bool hasTab() const { return m_hasTab; }
    bool isTabVisible() const { return m_tabVisible; }
    Ribbon *ribbon() const { return m_ribbon; }

    void setVisible(bool visible) override;

private:
    friend class Ribbon;
    RibbonPage(Ribbon *ribbon, bool hasTab, QWidget *parent);
    /// Puts the page on screen or takes it off, without touching its tab.
    void display(bool shown);

    Ribbon *m_ribbon;
    bool m_hasTab;
    bool m_tabVisible = true;
    bool m_displaying = false;
    QString m_caption;
    QHBoxLayout *m_layout = nullptr;
    QList<RibbonGroup *> m_groups;
};

} // namespace ribbon
