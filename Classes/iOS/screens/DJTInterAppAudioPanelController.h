#pragma once
#include "Platform/UI/ViewController.h"

namespace platform {
class Control;
}

/// The panel of a host program that would play quib as one of its audio nodes: the host's
/// transport time (tag 1), play (tag 3) and record (tag 4) and an "Open" button to switch to
/// the host. The desktop has no such inter-program audio hosting: the panel says that the
/// facility is not available, its buttons do nothing, and no screen opens it. Main thread.
class DJTInterAppAudioPanelController : public platform::ViewController {
    QB_OBJECT(DJTInterAppAudioPanelController)
public:
    static constexpr std::int64_t kTimeLabelTag = 1;
    static constexpr std::int64_t kPlayButtonTag = 3;
    static constexpr std::int64_t kRecordButtonTag = 4;
    static constexpr std::int64_t kMessageLabelTag = 5;

    DJTInterAppAudioPanelController() = default;

    void loadView() override;
    void viewDidLoad() override;

    /// No host is ever connected: the transport buttons act on nothing.
    void a_rewind(platform::Control& sender) {}
    void a_togglePlay(platform::Control& sender) {}
    void a_toggleRecord(platform::Control& sender) {}
};
