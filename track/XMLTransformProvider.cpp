/*
 * Checks that both paths are set, loads the transformation file anew on every call, and has
 * readGpxFile fill the data set through it, reporting to the progress callback.
 */
#include "track/XMLTransformProvider.h"

#include "platform/Errors.h"
#include "track/GpxReader.h"
#include "track/GpxTransform.h"

namespace track {

void XMLTransformProvider::provide(TrackDataSet &dataSet) {
    if (m_xmlDataFile.isEmpty())
        throw platform::Exception(QStringLiteral("Missing data file"));
    if (m_transformationFile.isEmpty())
        throw platform::Exception(QStringLiteral("Missing transformation file"));
    const GpxTransform transform = GpxTransform::load(m_transformationFile);
    readGpxFile(m_xmlDataFile, transform, dataSet, m_progress);
}

} // namespace track
