#pragma once

#include "track/FormData.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace testsupport {

/// A data form's host that records what the data form logs and shows.
class RecordingDataFormHost : public DataFormHost {
public:
    void log(const QString &text, bool withTime) override { lines.emplace_back(text, withTime); }
    void showError(const QString &text) override { errors.push_back(text); }

    QStringList logTexts() const {
        QStringList texts;
        for (const auto &l : lines)
            texts << l.first;
        return texts;
    }

    std::vector<std::pair<QString, bool>> lines;
    QStringList errors;
};

} // namespace testsupport
