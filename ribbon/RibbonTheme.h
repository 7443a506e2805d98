#pragma once

#include <QString>
#include <QStringList>

namespace ribbon {

/// The ribbon's visual styles by name: "Ribbon - Obsidian" (dark), "Ribbon - Luna" (blue,
/// the default) and "Ribbon - Silver".
QStringList ribbonStyleNames();

/// The style sheet of a ribbon style; empty for a name that is not one of ribbonStyleNames().
QString ribbonStyleSheet(const QString &styleName);

} // namespace ribbon
