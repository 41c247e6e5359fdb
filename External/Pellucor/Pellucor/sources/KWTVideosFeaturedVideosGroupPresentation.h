#pragma once
#include "Pellucor/sources/KWTVideosGroupPresentation.h"

#include <string>

/// The featured videos in the group's order, cut into one section per run of videos whose
/// folders have the same name. Main thread.
class KWTVideosFeaturedVideosGroupPresentation : public KWTVideosGroupPresentation {
    QB_OBJECT(KWTVideosFeaturedVideosGroupPresentation)
public:
    void setupContent() override;

    /// The name a folder shows: its last component, without the ".localized" that marks a
    /// folder whose name is translated ("Demo Content" for ".../Demo Content.localized").
    static std::string displayNameOfFolder(const std::string& folder);
};
