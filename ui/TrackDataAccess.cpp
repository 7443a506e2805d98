// Where the window finds the loaded track's record sets: the data form's.
#include "ui/FormMain.h"

#include "track/FormData.h"

track::TrackDataSet *TFMain::trackDataSet() const {
    return FormData ? &FormData->cdsTrack : nullptr;
}

track::TrackDataSet *TFMain::pointsDataSet() const {
    return FormData ? &FormData->cdsPoints : nullptr;
}
