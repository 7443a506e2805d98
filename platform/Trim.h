#pragma once

#include <QString>

namespace platform {

/// The text without the blanks and control characters (code points up to 32) at both ends.
QString trimBlanksAndControls(const QString &text);

} // namespace platform
