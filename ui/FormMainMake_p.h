#pragma once

// The main window's component factory, for the files that build parts of the window.
#include "ui/FormMain.h"

#include <utility>

template <class T, class... Args> T *TFMain::make(const QString &name, Args &&...args) {
    auto *object = new T(std::forward<Args>(args)...);
    object->setObjectName(name);
    registerComponent(object);
    return object;
}
