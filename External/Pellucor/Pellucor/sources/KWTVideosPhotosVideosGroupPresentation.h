#pragma once
#include "Pellucor/sources/KWTVideosGroupPresentation.h"

/// "My Videos" as rows: the camera roll's videos in the group's order, newest first. Main
/// thread.
class KWTVideosPhotosVideosGroupPresentation : public KWTVideosGroupPresentation {
    QB_OBJECT(KWTVideosPhotosVideosGroupPresentation)
};
