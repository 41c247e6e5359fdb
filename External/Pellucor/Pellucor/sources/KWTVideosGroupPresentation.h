#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCUserInterfaceOptionsMediaGroupPresentation.h"

/// What the videos source's three presentations share: the group's videos as rows, the status
/// text ("%d Video", "%d Videos") and the interface options 0, 1 and 2. Main thread.
class KWTVideosGroupPresentation : public KWCMediaGroupMediaObjectsPresentation,
                                   public KWCUserInterfaceOptionsMediaGroupPresentation {
    QB_OBJECT(KWTVideosGroupPresentation)
public:
    std::vector<std::int64_t> enabledUserInterfaceOptions() const override { return {0, 1, 2}; }
    /// Empty without rows; else the row count in the one-video or the many-videos text.
    std::string userInterfaceStatusString() const override;
};
