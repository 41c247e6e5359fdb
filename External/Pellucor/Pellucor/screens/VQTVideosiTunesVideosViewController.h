#pragma once
#include "Pellucor/screens/VQTVideosMediaGroupViewController.h"

/// The music videos of the music library, as a tab of the Videos source; their sort is kept
/// between runs. Main thread.
class VQTVideosiTunesVideosViewController : public VQTVideosMediaGroupViewController {
    QB_OBJECT(VQTVideosiTunesVideosViewController)
public:
    static constexpr std::string_view kPersistenceKey = "videosiTunes";

    VQTVideosiTunesVideosViewController();
};
