#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace ribbon {

/// Large: icon of 32 pixels with the caption under it, one column to itself. Small: icon of 16
/// pixels with the caption beside it, three to a column.
enum class ButtonSize { Large, Small };

/// A framed group of a ribbon page with its caption at the bottom. Items flow in columns from
/// left to right: a large button or a tall control takes a column of its own; small buttons
/// and controls stack three to a column.
class RibbonGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    using ButtonSize = ribbon::ButtonSize;

    explicit RibbonGroup(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);

    /// A tool button bound to the action; its objectName is the action's objectName + "Button".
    QToolButton *addAction(QAction *action, ButtonSize size = ButtonSize::Large);
    /// Any control (spin box, colour box, combo, label); the group takes ownership.
    void addWidget(QWidget *widget);
    /// The next small item starts a new column.
    void addColumn();

private:
    void addLargeItem(QWidget *item);
    void addSmallItem(QWidget *item);

    QHBoxLayout *m_columns = nullptr;
    QVBoxLayout *m_smallColumn = nullptr;
    int m_smallItems = 0;
    QLabel *m_captionLabel = nullptr;
};

} // namespace ribbon
