#pragma once
#include "Classes/iOS/screens/DJTLibraryItemEditViewController.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <memory>

class QBAudioFilePlayer;

namespace platform {
class Label;
class Slider;
class Timer;
}  // namespace platform

/// The editor of an audio file of a list (a recording, a sample): the base editor with a
/// preview through the audio controller's preview player (play/pause, a scrub slider, the
/// elapsed and the remaining time), "Open in…", which hands the file to a program the user
/// picks on the desktop, and "Export…", which saves a copy where the user chooses. The
/// editor owns no player: it gives the shared one its file while on screen. Main thread.
class DJTAudioItemEditViewController : public DJTLibraryItemEditViewController {
    QB_OBJECT(DJTAudioItemEditViewController)
public:
    /// The "Open in…" button's tag.
    static constexpr std::int64_t kOpenInButtonTag = 2;
    static constexpr std::int64_t kExportButtonTag = 3;
    /// How often the times and the slider follow the player, in seconds.
    static constexpr double kUpdateInterval = 0.5;

    explicit DJTAudioItemEditViewController(platform::Ref<QBLibraryItem> item);
    ~DJTAudioItemEditViewController() override;

    const platform::Ref<platform::Button>& playPauseButton() const noexcept { return _playPauseButton; }
    const platform::Ref<platform::Slider>& scrubbingSlider() const noexcept { return _scrubbingSlider; }
    const platform::Ref<platform::Label>& elapsedTimeLabel() const noexcept { return _elapsedTimeLabel; }
    const platform::Ref<platform::Label>& remainingTimeLabel() const noexcept { return _remainingTimeLabel; }
    /// The alert shown when no program could open the file, or null.
    const platform::Ref<platform::AlertView>& openInAlert() const noexcept { return _openInAlert; }

    void a_playPause();
    void a_scrub();
    void a_scrubTouchDown() { _dragging = true; }
    void a_scrubTouchUp() { _dragging = false; }
    /// Hands the file to the desktop's "open with"; an alert when nothing could open it.
    void a_openIn();
    /// Saves a copy of the file where the user chooses; an alert when it could not be written.
    void a_share();
    /// The timer's tick: the slider and the times follow the player.
    void updateTimer();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void deleteLibraryItem() override;

private:
    void handlePlayerDidFinishPlayback();
    void stopPlayer();
    void showAlert(const std::string& titleKey, const std::string& messageKey);

    QBAudioFilePlayer* _audioPlayer = nullptr;   // the audio controller's; not retained
    std::shared_ptr<platform::Timer> _updateTimer;
    bool _dragging = false;
    platform::Ref<platform::Button> _playPauseButton;
    platform::Ref<platform::Slider> _scrubbingSlider;
    platform::Ref<platform::Label> _elapsedTimeLabel;
    platform::Ref<platform::Label> _remainingTimeLabel;
    platform::Ref<platform::AlertView> _openInAlert;
    platform::NotificationCenter::Token _didFinishPlayback;
};
