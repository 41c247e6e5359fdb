#pragma once
#include "Classes/iOS/kit/DJTThemeableButton.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {
class Timer;
}
class Turntable;

/// The button on each deck that opens the music library for that deck (its tap, which the
/// deck controller connects). Held down it offers the deck's quick commands in the edit menu
/// ("Eject", "Load Next", "Paste", "Double", "Scratch Tools", each only while it can act); a
/// swipe down on it loads the next track of the current loading source, a swipe up the
/// previous one. Until the library has been shown once ("DJTPellucorDidShow" in the
/// application's user info) it glows, pulsing every 1.5 s, so that a new user finds where
/// tracks come from. Main thread.
class DJTLibraryButton : public DJTThemeableButton {
    QB_OBJECT(DJTLibraryButton)
public:
    static constexpr double kGlowPeriod = 1.5;        ///< seconds, up and down
    static constexpr double kLongPressDuration = 0.5; ///< seconds held still before the menu
    static constexpr double kSwipeDistance = 40.0;    ///< points travelled up or down for a swipe
    static constexpr double kSwipeDuration = 0.5;     ///< seconds a swipe may take at most
    /// The resource name of the scratch-practice track ("m4a" in the resources); none ships yet.
    static constexpr std::string_view kScratchToolsResource = "ScratchTools";

    DJTLibraryButton();
    explicit DJTLibraryButton(platform::Rect frame);
    ~DJTLibraryButton() override;

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(std::int32_t number) { m_turntableNumber = number; }
    std::int64_t menuArrowDirection() const noexcept { return m_menuArrowDirection; }
    void setMenuArrowDirection(std::int64_t direction) { m_menuArrowDirection = direction; }
    /// The model's deck of the button's number, looked up on every use.
    platform::Ref<Turntable> turntable() const;

    /// Whether the library has not been shown yet, so that the button glows.
    static bool shouldGlow();
    /// The glow's strength at `time` seconds: 0 to 1 while it should glow, else 0. Sets the
    /// layer's shadow opacity to it.
    void updateGlow(double time);

    /// The held press: shows the edit menu of the deck's commands over the button.
    void showOptionsMenu();
    void loadNextTrack();
    void loadPreviousTrack();

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    /// A visible edit menu goes first; a press that became a swipe or a held press sends no tap.
    void sendActionsForControlEvents(std::uint64_t events, platform::Event* event = nullptr) override;

protected:
    bool beginTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    bool continueTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    void endTrackingWithTouch(platform::Touch* touch, platform::Event* event) override;
    void cancelTrackingWithEvent(platform::Event* event) override;

private:
    void menuWillHide();
    void endGesture();

    std::int32_t m_turntableNumber = 1;
    std::int64_t m_menuArrowDirection = 0;
    /// The press being followed: where and when it began, and whether it became a gesture.
    platform::Point m_pressStart;
    double m_pressTime = 0.0;
    bool m_pressBecameGesture = false;
    std::shared_ptr<platform::Timer> m_longPress;
    bool m_observingMenu = false;
};
