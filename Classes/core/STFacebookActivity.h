#pragma once
#include "Classes/core/STShareActivity.h"

#include <vector>

/// Posts the shared texts to Facebook through its sharing page, the addresses attached to the
/// post rather than written into it. Main thread.
class STFacebookActivity final : public STShareActivity {
    QB_OBJECT(STFacebookActivity)
public:
    static inline const std::string kActivityType = "UIActivityTypePostToFacebookCustom";
    /// The sharing page; the first address follows as "u", the post as "quote".
    static inline const std::string kComposePage = "https://www.facebook.com/sharer/sharer.php";

    std::string activityType() const override { return kActivityType; }
    std::string activityTitle() const override { return "Facebook"; }
    std::string activityImageName() const override { return "STActivity.bundle/facebook"; }
    platform::URL composeURL() const override;

    const std::vector<platform::URL>& sharingUrls() const noexcept { return _sharingUrls; }

protected:
    void addURL(const platform::URL& url) override { _sharingUrls.push_back(url); }

private:
    std::vector<platform::URL> _sharingUrls;
};
