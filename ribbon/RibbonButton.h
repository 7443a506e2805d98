#pragma once

#include <QIcon>
#include <QToolButton>

namespace ribbon {

/// A ribbon tool button bound to an action. It follows the action's text, icon, enabled,
/// checked and visible state; an action without icon gets a drawn stand-in, so every command
/// keeps a recognisable picture.
class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    enum class Kind { Large, Small, QuickAccess };

    RibbonButton(QAction *action, Kind kind, QWidget *parent);

    Kind kind() const { return m_kind; }

    /// The picture used for an action without icon: a coloured tile with the caption's
    /// mnemonic letter (else its first letter); the colour is chosen by key, so each command
    /// keeps its own.
    static QIcon fallbackIcon(const QString &caption, const QString &key);

    /// The caption without its mnemonic marker ("&Abrir ruta..." gives "Abrir ruta...").
    static QString plainCaption(const QString &text);

    /// As wide as the caption and its frame need, without the blank Qt leaves either side of a
    /// tool button's text: a ribbon page holds more buttons side by side than a toolbar.
    QSize sizeHint() const override;

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void syncFromAction();

    Kind m_kind;
};

} // namespace ribbon
