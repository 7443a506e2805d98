#include "MainWindowFixture.h"
#include "QtPrinters.h"

#include "lang/TranslatorTemplate.h"
#include "platform/RibbonGroup.h"

#include <QFile>
#include <QToolButton>

namespace {

TEST_F(MainWindowTest, TheDebugGroupShowsOnlyWithTheMarkerFile) {
    for (const bool marker : {false, true}) {
        if (marker) {
            QFile file(folder() + TFMain::debugMarkerFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        TFMain &w = start();
        EXPECT_EQ(!w.rgDebug->isHidden(), marker) << "marker " << marker;
        EXPECT_EQ(w.debugMode(), marker);
    }
}

TEST_F(MainWindowTest, FillCustomIniWritesTheMainWindowWithNoTrackLoaded) {
    TFMain &w = start();
    QFile::remove(customIniFileName());
    qobject_cast<QToolButton *>(w.component(QStringLiteral("Button11")))->click();
    QFile file(customIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("[FMain]\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.Button11.Caption=FillCustomIni;\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.Button5.Caption=Ver Log\r\n"));
    EXPECT_FALSE(bytes.contains("FMain.outcb"));
}

} // namespace
