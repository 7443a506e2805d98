#pragma once

#include "track/FormData.h"

#include <QString>

namespace testsupport {

/// A data form's host that drops the log and the error boxes.
class NullDataFormHost : public DataFormHost {
public:
    void log(const QString &, bool) override {}
    void showError(const QString &) override {}
};

} // namespace testsupport
