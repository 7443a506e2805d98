// Where the window finds the loaded track's record sets. The data form is not part of the
// window yet, so there is no loaded track and the commands that read one do nothing.
#include "ui/FormMain.h"

track::TrackDataSet *TFMain::trackDataSet() const {
    return nullptr;
}

track::TrackDataSet *TFMain::pointsDataSet() const {
    return nullptr;
}
