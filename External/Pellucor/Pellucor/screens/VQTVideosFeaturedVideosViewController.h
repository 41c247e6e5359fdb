#pragma once
#include "Pellucor/screens/VQTVideosMediaGroupViewController.h"

/// Featured of the Videos source: the featured videos group, its rows in the video details
/// look. Main thread.
class VQTVideosFeaturedVideosViewController : public VQTVideosMediaGroupViewController {
    QB_OBJECT(VQTVideosFeaturedVideosViewController)
public:
    static constexpr std::string_view kPersistenceKey = "videosFeatured";

    VQTVideosFeaturedVideosViewController();

    void loadView() override;
};
