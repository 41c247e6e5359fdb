#pragma once
#include "Classes/core/STShareActivity.h"

/// Posts the shared texts and addresses to Twitter through its compose page. Main thread.
class STTwitterActivity final : public STShareActivity {
    QB_OBJECT(STTwitterActivity)
public:
    static inline const std::string kActivityType = "UIActivityTypePostToTwitterCustom";
    /// The compose page; the post follows as the "text" argument.
    static inline const std::string kComposePage = "https://twitter.com/intent/tweet";

    std::string activityType() const override { return kActivityType; }
    std::string activityTitle() const override { return "Twitter"; }
    std::string activityImageName() const override { return "STActivity.bundle/twitter"; }
    platform::URL composeURL() const override;
};
