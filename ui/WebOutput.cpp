// Putting the web views out: printing either page, and the map view saved as a picture.
#include "ui/FormMain.h"
#include "ui/WebOutput.h"

#include "lang/Language.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "widgets/FileDialogSpec.h"
#include "platform/TextFile.h"
#include "widgets/WebView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

void GrabarImagenWeb(widgets::WebView &Browser, const QString &FileName) {
    const QString extension = QFileInfo(FileName).suffix().toLower();
    const QImage picture = Browser.drawToPicture();
    if (picture.isNull())
        return;
    // Encoded in memory first: a picture that cannot be written whole leaves the old file.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, QByteArray());
    QImage image = picture;
    if (extension == QLatin1String("jpg")) {
        writer.setFormat("jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(false);
        image = picture.convertToFormat(QImage::Format_RGB888);
    } else if (extension == QLatin1String("bmp")) {
        writer.setFormat("bmp");
    } else if (extension == QLatin1String("png")) {
        writer.setFormat("png");
    } else {
        return;
    }
    QString error;
    if (!writer.write(image))
        error = writer.errorString();
    else if (platform::saveBytes(FileName, encoded.data(), &error))
        return;
    throw platform::Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, error));
}

void TFMain::ActionGrabarImagenExecute() {
    spDialog->setTitle(TraducirTexto(QStringLiteral("_STR_TITLE_SAVEMAP"),
                                     QStringLiteral("Guardar imagen del mapa...")));
    spDialog->setFilter(QStringLiteral("Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|Portable "
                                       "Network Graphics (*.png)|*.png"));
    spDialog->setFilterIndex(2);
    spDialog->setDefaultExt(QStringLiteral("png"));
    // Not in the cache folder, which goes when the program closes, and the picture with it.
    spDialog->setFileName(platform::picturesFolder() + QStringLiteral("Image") +
                          QString::number(ImageIndex));
    if (!spDialog->execute())
        return;
    ++ImageIndex;
    GrabarImagenWeb(*wbMapaGoogle, spDialog->fileName());
}

void TFMain::ActionImprimirGoogleMapsExecute() {
    wbMapaGoogle->print();
}

void TFMain::ActionImprimirIBPIndexExecute() {
    wbIBPIndex->print();
}

void TFMain::ActionImprimirIBPExecute() {
    wbIBPIndex->print();
}
