#pragma once

#include "track/GpxTransform.h"
#include "track/TrackDataSet.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string_view>

namespace track {

/// Told now and then while a document is read: bytes read so far of the whole. It may handle
/// window events; what it does must not touch the record sets being filled.
using ReadProgress = std::function<void(size_t done, size_t total)>;

/// Reads a GPX file into `top` (the transformation's first record set) and the record sets
/// nested in it, as the transformation maps elements and attributes onto fields. Values are
/// stored as written (references replaced), cut to their fields' widths. Throws
/// platform::Exception when the file cannot be read, is not well-formed XML, or its root is
/// not what the transformation reads; the record sets may then hold part of the document.
/// `progress` (when set) hears of every few thousand elements read.
void readGpxFile(const QString &path, const GpxTransform &transform, TrackDataSet &top,
                 const ReadProgress &progress = {});

/// The same through a scanner buffer of `bufferBytes` (which grows for a longer token): small
/// ones serve tests.
void readGpxFile(const QString &path, const GpxTransform &transform, TrackDataSet &top,
                 const ReadProgress &progress, size_t bufferBytes);

/// The same for a document already in memory.
void readGpxDocument(std::string_view bytes, const GpxTransform &transform, TrackDataSet &top,
                     const ReadProgress &progress = {});

} // namespace track
