/*
 * Shows a file dialog component through the dialogs currently installed, chosen by its kind, and
 * passes its kept request, whose fileName the seam overwrites with the user's choice.
 */
#include "widgets/FileDialogSpec.h"

namespace widgets {

FileDialogSpec::FileDialogSpec(const QString &name, Kind kind, QObject *parent)
    : QObject(parent), m_kind(kind) {
    setObjectName(name);
    m_request.objectName = name;
}

bool FileDialogSpec::execute() {
    switch (m_kind) {
    case Kind::Open:
        return dialogs().openFile(m_request);
    case Kind::Save:
        return dialogs().saveFile(m_request);
    case Kind::SavePicture:
        return dialogs().savePicture(m_request);
    }
    return false;
}

} // namespace widgets
