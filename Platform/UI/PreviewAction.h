#pragma once
#include <functional>
#include <string>

namespace platform {

/// One action a preview offers under itself (a row of the sheet a drag up reveals).
struct PreviewAction {
    std::string title;
    std::function<void()> handler;
};

}  // namespace platform
