#pragma once

#include "track/FormData.h"
#include "ui/FormMain.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

/// Makes the main window (of class `Window`, TFMain or a class derived from it) and its data
/// form, wired as the program's start wires them: FMain and FormData point at them and the
/// window gets its arguments (the program file first). The window is not shown.
template <class Window = TFMain>
Window &createMainWindow(std::unique_ptr<TFMain> &window, std::unique_ptr<TFormData> &formData,
                         const QStringList &arguments) {
    auto made = std::make_unique<Window>();
    Window &result = *made;
    window = std::move(made);
    FMain = window.get();
    formData = std::make_unique<TFormData>(*window);
    FormData = formData.get();
    window->dataFormCreated(*formData);
    window->setArguments(arguments);
    return result;
}

/// Ends both in the program's order, the data form first, and clears FMain and FormData.
inline void destroyMainWindow(std::unique_ptr<TFMain> &window,
                              std::unique_ptr<TFormData> &formData) {
    formData.reset();
    FormData = nullptr;
    window.reset();
    FMain = nullptr;
}

/// Copies a file of the built program folder into `folder` (ending in '/'), as an
/// installation has it there.
inline bool copyProgramFile(const QString &folder, const QString &name) {
    return QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + name, folder + name);
}

} // namespace testsupport
