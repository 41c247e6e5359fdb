#pragma once
#include "Platform/UI/ViewController.h"

#include <cstdint>

namespace platform {
class Control;
}  // namespace platform
class QBMidiDevice;

/// The controller bar under the landscape decks while a controller with a bar of its own is
/// the bar's device: the controller's logo with its settings button in the middle, and per
/// deck a reset of its equaliser and filter, an effects button per effect slot and its
/// loop-length button. The subclasses give one, two or three effect slots a deck. Main thread.
class DJTMidiBarViewController : public platform::ViewController {
    QB_OBJECT(DJTMidiBarViewController)
public:
    static constexpr std::int64_t kLogoTag = 630;
    static constexpr std::int64_t kSettingsTag = 631;
    /// An effects button's tag: 600 + 10 × deck + slot; a deck's loop button is 600 + 10 × deck + 9.
    static constexpr std::int64_t effectsButtonTag(std::int32_t deck, std::int32_t slot) { return 600 + 10 * deck + slot; }
    static constexpr std::int64_t loopButtonTag(std::int32_t deck) { return 600 + 10 * deck + 9; }

    explicit DJTMidiBarViewController(std::int32_t effectSlots = 3);
    ~DJTMidiBarViewController() override;

    /// Keeps the device the bar is for; once, before the view loads.
    void initForDevice(platform::Ref<QBMidiDevice> device);
    const platform::Ref<QBMidiDevice>& device() const noexcept { return m_device; }
    std::int32_t effectSlots() const noexcept { return m_effectSlots; }

    void loadView() override;
    /// The logo of the device's mapping, and the bar's bindings.
    void viewDidLoad() override;
    /// Places the buttons: deck 1's from the left edge, deck 2's from the right, the logo and
    /// settings in the middle.
    void layoutBar();

    /// The controller settings, in a popover over the sender.
    void a_showSettings(platform::Control& sender);
    /// Resets the equaliser and filter of the deck the sender's tag names.
    void a_resetEQs(platform::Control& sender);
    /// The effects chooser of the deck and slot the sender's tag names, with its parameters.
    void a_showEffectsPanel(platform::Control& sender);
    /// The loop lengths of the deck the sender's tag names.
    void a_showLoopPanel(platform::Control& sender);

private:
    platform::Ref<QBMidiDevice> m_device;
    std::int32_t m_effectSlots;
};
