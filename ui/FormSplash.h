#pragma once

#include "platform/ComponentOwner.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

/// The about window: the program's picture, credits and web links in a borderless window that
/// stays on top and frees itself when closed. It reads its texts from the language file named
/// when it is created.
class TFSplash : public QWidget, public platform::ComponentOwner {
    Q_OBJECT

public:
    explicit TFSplash(const QString &languageFile, QWidget *parent = nullptr);

    // ComponentOwner
    QString formName() const override { return QStringLiteral("FSplash"); }
    QObject *formObject() override { return this; }
    const QList<QObject *> &components() const override { return m_components; }

    void Image1Click();
    void Image3Click();
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void lblLabelLinkBabelClick();

    QLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr;
    QWidget *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr, *Memo3 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *lblLabelLinkBabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &languageFile);
    template <class T, class... Args> T *make(const QString &name, Args &&...args);
    void buildPicture();
    void buildPanel();
    QPlainTextEdit *makeMemo(const QString &name, const QStringList &lines, const QRect &place);
    QLabel *makeLink(const QString &name, const QString &caption, const QPoint &place,
                     bool transparent);
    void fitTexts();
    void closeOnClick(QWidget *widget);
    void runLink(QObject *watched);

    QList<QObject *> m_components;
    QList<QWidget *> m_closers;
};

/// The web addresses and the mail the about window links to.
namespace splash {
QString makerWebAddress();
QString mailToMaker();
QString ibpIndexCaption();
QString ibpIndexMainPage();
QString gpsBabelAddress();
QString logoPage();
} // namespace splash
