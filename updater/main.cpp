/*
 * Runs the updater: the request comes from the command line, with the updater's own folder as the
 * default place of the new file. It shows the wait window and exits 0 when the loop ends.
 */
#include "updater/FMainUpdate.h"
#include "updater/Replacement.h"

#include <QApplication>
#include <QStyle>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Application Updater"));
    QApplication::setWindowIcon(app.style()->standardIcon(QStyle::SP_BrowserReload));

    TForm1 form(
        updater::parseArguments(QApplication::arguments(), QApplication::applicationDirPath()));
    form.show();
    QApplication::exec();
    return 0;
}
