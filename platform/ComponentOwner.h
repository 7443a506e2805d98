#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace platform {

/// A form as the language loader and the template writer see it: its name (the section of a
/// language file), the form object itself (its caption is the window title) and its
/// components in the order they were created.
class ComponentOwner {
public:
    virtual ~ComponentOwner() = default;
    virtual QString formName() const = 0;
    virtual QObject *formObject() = 0;
    virtual const QList<QObject *> &components() const = 0;
};

} // namespace platform
