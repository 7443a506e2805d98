#pragma once

#include "track/TrackDataSet.h"

#include <QString>

namespace track::detail {

/// The field's index in the points; a name the record set lacks raises the record set's own
/// error as soon as a record is there to be read (an empty record set reads nothing).
inline int requiredField(const TrackDataSet &points, const QString &name) {
    const int index = points.fieldIndex(name);
    if (index < 0 && !points.eof())
        points.fieldByName(name); // throws
    return index;
}

} // namespace track::detail
