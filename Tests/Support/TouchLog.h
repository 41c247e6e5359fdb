#pragma once
#include "Platform/UI/View.h"

#include <string>
#include <vector>

namespace qbtest {

/// A view that writes down the touches it hears ("began", "moved", "ended", "cancelled").
class TouchLog : public platform::View {
public:
    using View::View;
    std::vector<std::string> heard;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
};

}  // namespace qbtest
