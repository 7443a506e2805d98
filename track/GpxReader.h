#pragma once

#include "track/GpxTransform.h"
#include "track/TrackDataSet.h"

#include <QString>

#include <string_view>

namespace track {

/// Reads a GPX file into `top` (the transformation's first record set) and the record sets
/// nested in it, as the transformation maps elements and attributes onto fields. Values are
/// stored as written (references replaced), cut to their fields' widths. Throws
/// platform::Exception when the file cannot be read, is not well-formed XML, or its root is
/// not what the transformation reads; the record sets may then hold part of the document.
void readGpxFile(const QString &path, const GpxTransform &transform, TrackDataSet &top);

/// The same for a document already in memory.
void readGpxDocument(std::string_view bytes, const GpxTransform &transform, TrackDataSet &top);

} // namespace track
