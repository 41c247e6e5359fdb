#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

/// The two-state add-to-queue button of the inline players: its queued look while `isInQueue`,
/// given by the control state bit 0x10000 in the theme's per-state values and, without them,
/// by the drawn add-to-queue picture (grey, or in the tint while queued).
class VQMediaAddToQueueButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaAddToQueueButton)
public:
    static constexpr std::uint64_t kInQueueState = 0x10000;

    VQMediaAddToQueueButton();

    bool isInQueue() const noexcept { return _inQueue; }
    /// Announces "inQueue" and asks for layout.
    void setInQueue(bool inQueue);
    std::uint64_t controlState() const noexcept { return state() | (_inQueue ? kInQueueState : 0); }

private:
    bool _inQueue = false;
};
