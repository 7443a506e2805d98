// Qt's own dialogs as the program shows them: the name a save dialog proposes, and Qt's texts in
// the program's language.
#include "widgets/Dialogs.h"
#include "widgets/QtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Runs `look` on the modal dialog that `show` opens, then closes that dialog.
void whileShown(const std::function<void()> &show, const std::function<void(QWidget *)> &look) {
    // The zero-delay timer fires inside the event loop that the modal dialog runs within show(),
    // so look sees that dialog. looked proves it ran before show() returned.
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        look(dialog);
        looked = true;
        // Rejecting ends the dialog's loop, which lets show() return.
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->reject();
    });
    show();
    EXPECT_TRUE(looked);
}

// The proposed name keeps its letter case even when its extension is in capitals and the filter's
// pattern is in lower case.
TEST(QtDialogs, ASaveDialogKeepsTheProposedNameInItsLetterCase) {
    QTemporaryDir folder;
    const struct {
        const char *proposed, *filter;
    } cases[] = {
        {"madrid.KML", "Google Earth (*.kml)|*.kml"},
        {"madrid.PLT", "Ozi Track File (*.plt)|*.plt"},
        {"madrid.kml", "Google Earth (*.kml)|*.kml"},
    };
    for (const auto &c : cases) {
        widgets::FileDialogRequest request;
        // The filter is written as "description|pattern".
        request.filter = QString::fromLatin1(c.filter);
        request.fileName = folder.path() + QLatin1Char('/') + QLatin1String(c.proposed);
        request.initialDir = folder.path();
        QString shown;
        widgets::QtDialogs dialogs;
        whileShown([&] { dialogs.saveFile(request); },
                   [&](QWidget *dialog) {
                       auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                       ASSERT_NE(name, nullptr);
                       shown = name->text();
                   });
        // The name box shows only the file name, without the folder part of request.fileName.
        EXPECT_EQ(shown, QLatin1String(c.proposed));
    }
}

// The button text comes from Qt's own translations, so it shows which language Qt is using at the
// moment.
QString yesButtonText() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

QString lookInLabel() {
    QFileDialog dialog;
    // Without a native dialog Qt builds its own widget dialog, whose label can then be found by
    // name; if it is not found, the result is empty.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

TEST(QtTranslation, QtsOwnTextsFollowTheLanguageAndStayEnglishWithoutATranslation) {
    const QString english = yesButtonText();
    // This records the English texts before any translation is installed, so the later checks can
    // compare against them.
    ASSERT_EQ(english, QStringLiteral("&Yes"));
    const QString englishLookIn = lookInLabel();
    ASSERT_FALSE(englishLookIn.isEmpty());

    widgets::QtTranslation qt;
    const struct {
        const char *language;
        const char *yes;
    } languages[] = {{"es", "&Sí"}, {"ca", "&Sí"}};
    for (const auto &l : languages) {
        // setLanguage returns whether a translation was installed; on failure the message names
        // the folder that was searched.
        ASSERT_TRUE(qt.setLanguage(QLatin1String(l.language)))
            << l.language << " in " << widgets::QtTranslation::defaultFolder().toStdString();
        EXPECT_EQ(yesButtonText(), QString::fromUtf8(l.yes)) << l.language;
        // The look-in label is only required to differ from English, not to have any particular
        // text.
        EXPECT_NE(lookInLabel(), englishLookIn) << l.language;
    }

    // No such translation, or no code at all: Qt's texts go back to English.
    for (const char *other : {"xx", "", "../es", "es/../es"}) {
        // Unknown codes, an empty code and codes with path parts are all refused. Each refusal
        // also drops the language installed before, so Qt's text returns to English.
        EXPECT_FALSE(qt.setLanguage(QLatin1String(other))) << other;
        EXPECT_EQ(yesButtonText(), english) << other;
    }

    // An installation without Qt's translations keeps Qt's texts English.
    QTemporaryDir empty;
    // A QtTranslation given a folder searches that folder; this one is empty.
    widgets::QtTranslation missing(empty.path());
    EXPECT_FALSE(missing.setLanguage(QStringLiteral("es")));
    EXPECT_EQ(yesButtonText(), english);

    // A translation goes with the object that installed it.
    {
        // The destructor uninstalls the translation this object installed.
        widgets::QtTranslation spanish;
        ASSERT_TRUE(spanish.setLanguage(QStringLiteral("es")));
    }
    EXPECT_EQ(yesButtonText(), english);
}

} // namespace
