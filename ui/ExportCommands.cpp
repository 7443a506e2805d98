// The commands that hand the loaded track to other programs: KML and PLT export and Google
// Earth.
#include "ui/FormMain.h"

#include "widgets/FileDialogSpec.h"
#include "platform/FileNames.h"
#include "widgets/ShellOpen.h"
#include "services/TrackExportFiles.h"
#include "track/Procedures.h"
#include "track/TrackDataSet.h"
#include "ui/MainConversionHost.h"

#include <QFileInfo>
#include <QPlainTextEdit>

namespace {

// Keeps the path up to and including its last '/': '/data/a.kml' gives '/data/', and a name with
// no '/' gives an empty string.
QString folderOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The memo's lines as it would save them: an empty memo has none.
QStringList memoLines(const QPlainTextEdit *memo) {
    // Splitting an empty text would yield one empty line, so that case returns no lines; 'a\nb'
    // gives two.
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

// Does nothing unless both the points and the header datasets exist. The exported lines are placed
// in mmConvertTrack, and the file is written from the memo's text as it reads once the dialog
// closes.
void TFMain::exportTrack(services::ExportFormat format) {
    track::TrackDataSet *points = pointsDataSet();
    track::TrackDataSet *header = trackDataSet();
    if (!points || !header)
        return;
    mmConvertTrack->clear();
    const QString trackName = header->fieldByName(QStringLiteral("name"));
    mmConvertTrack->setPlainText(
        services::exportTrackLines(format, trackName, *points).join(QLatin1Char('\n')));

    const QString proposed = services::exportProposedName(format, FTrackPath);
    MainConversionHost host(*this);
    sdTrack->setTitle(services::messages::CaptionExport.text(host));
    sdTrack->setFilter(services::exportFilter(format));
    sdTrack->setFileName(proposed);
    sdTrack->setInitialDir(folderOf(proposed));
    if (sdTrack->execute())
        services::saveExportFile(format, sdTrack->fileName(), memoLines(mmConvertTrack));
}

void TFMain::ActionConvertirRutaPLTExecute() {
    exportTrack(services::ExportFormat::Plt);
}

void TFMain::ActionConvertirRutaKMLExecute() {
    exportTrack(services::ExportFormat::Kml);
}

// Saves the memo's current text as KML without exporting the track again, proposing the track path
// with its extension changed to .kml.
void TFMain::btnGrabarKLMClick() {
    MainConversionHost host(*this);
    sdTrack->setTitle(services::messages::ExportTrack.text(host));
    sdTrack->setFilter(services::exportFilter(services::ExportFormat::Kml));
    sdTrack->setFileName(platform::changeFileExt(FTrackPath, QStringLiteral(".kml")));
    if (sdTrack->execute())
        services::saveExportFile(services::ExportFormat::Kml, sdTrack->fileName(),
                                 memoLines(mmConvertTrack));
}

void TFMain::ActionVerGoogleEarthExecute() {
    track::TrackDataSet *points = pointsDataSet();
    if (!points)
        return;
    // The file is opened only if one exists at the returned path after writing.
    const QString file = services::writeGoogleEarthFile(FTrackPath, *points, DirCache());
    if (QFileInfo::exists(file))
        widgets::shellOpen(file);
}
