#pragma once

#include "track/GpxReader.h"
#include "track/TrackDataSet.h"

#include <QString>

#include <utility>

namespace track {

/// Fills a record set from the XML file `XMLDataFile` through the transformation file
/// `TransformationFile` (see GpxTransform), both read anew at every open.
class XMLTransformProvider : public RecordProvider {
public:
    const QString &XMLDataFile() const { return m_xmlDataFile; }
    void setXMLDataFile(const QString &path) { m_xmlDataFile = path; }

    /// TransformRead.TransformationFile: the transformation used for reading.
    const QString &transformationFile() const { return m_transformationFile; }
    void setTransformationFile(const QString &path) { m_transformationFile = path; }

    /// Hears how far a read has got (see ReadProgress); none when empty.
    void setProgress(ReadProgress progress) { m_progress = std::move(progress); }

    void provide(TrackDataSet &dataSet) override;

private:
    QString m_xmlDataFile;
    QString m_transformationFile;
    ReadProgress m_progress;
};

} // namespace track
