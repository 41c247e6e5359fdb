/*
 * Previews one audio file through a player that belongs to the audio controller, and offers to
 * open or export that file. Appearing gives the player the file's URL and starts a repeating
 * timer, whose ticks copy the player's position into the slider and the two time labels. Input
 * goes the other way: the button toggles playback and the slider sets the start position.
 * Disappearing or deleting the item stops the player and takes the URL back. When the audio
 * controller does not exist, the player pointer stays null and the preview methods return early.
 */
#include "Classes/iOS/screens/DJTAudioItemEditViewController.h"

#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/TimeSecondsTransformer.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBAudioController.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Services/FileOpener.h"
#include "Platform/Services/SavePanel.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <chrono>

using platform::Ref;

namespace {

/// The play button, the elapsed time, the slider and the remaining time side by side.
class PreviewRow final : public platform::View {
public:
    void layoutSubviews() override
    {
        const platform::Rect box = bounds();
        const auto& parts = subviews();
        // The subviews are placed by index, so the row lays out nothing until all four parts have
        // been added.
        if (parts.size() != 4) return;
        constexpr double kButton = 60.0, kTime = 56.0, kGap = 6.0;
        parts[0]->setFrame({0.0, 0.0, kButton, box.height});
        parts[1]->setFrame({kButton + kGap, 0.0, kTime, box.height});
        // The slider takes what the fixed parts leave. In a row 320 wide it starts at 60 + 56 + 12
        // = 128 and is 320 - 128 - 56 - 6 = 130 wide, ending 6 before the remaining time at 264.
        // In a row 150 wide the sum is negative, so the width becomes 0.
        const double sliderX = kButton + kTime + 2 * kGap;
        parts[2]->setFrame({sliderX, 0.0, std::max(0.0, box.width - sliderX - kTime - kGap), box.height});
        parts[3]->setFrame({box.width - kTime, 0.0, kTime, box.height});
    }
};

// Both labels start with the text for zero seconds, so the row is not blank before the first timer
// tick.
Ref<platform::Label> timeLabel(platform::TextAlignment alignment)
{
    auto label = platform::make<platform::Label>();
    label->setFont(platform::Font::systemFont(13.0));
    label->setTextColor(platform::Color::white(0.3));
    label->setTextAlignment(alignment);
    label->setText(TimeSecondsTransformer::stringForSeconds(0.0));
    return label;
}

}  // namespace

const platform::ClassInfo& DJTAudioItemEditViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAudioItemEditViewController>(
        "DJTAudioItemEditViewController", DJTLibraryItemEditViewController::staticClassInfo());
    return info;
}

DJTAudioItemEditViewController::DJTAudioItemEditViewController(Ref<QBLibraryItem> item)
    : DJTLibraryItemEditViewController(std::move(item))
{
    // Asks for an existing controller and does not create one, so opening an editor does not bring
    // up the audio engine.
    if (const Ref<QBAudioController> audio = QBAudioController::existingInstance()) {
        const Ref<QBAudioFilePlayer> player = audio->recPlayer();
        _audioPlayer = player.get();
    }
    // Listens to this player as sender only, and holds the editor weakly, so a notification that
    // outlives the editor finds nothing to call.
    if (_audioPlayer)
        _didFinishPlayback = platform::NotificationCenter::defaultCenter().addObserver(
            DJPlayerDidFinishPlayback, _audioPlayer, [weak = platform::Weak<DJTAudioItemEditViewController>(this)](const platform::Notification&) {
                if (const auto editor = weak.lock()) editor->handlePlayerDidFinishPlayback();
            });
}

DJTAudioItemEditViewController::~DJTAudioItemEditViewController()
{
    // Ends the timer for an editor destroyed without viewWillDisappear having run.
    if (_updateTimer) _updateTimer->invalidate();
    if (_openInAlert) _openInAlert->setDelegate({});
}

void DJTAudioItemEditViewController::viewDidLoad()
{
    DJTLibraryItemEditViewController::viewDidLoad();
    auto row = platform::make<PreviewRow>();
    _playPauseButton = platform::make<platform::Button>();
    _playPauseButton->setTitle(DJTPanelLook::localized("Play"), platform::ControlState::normal);
    _playPauseButton->setTitle(DJTPanelLook::localized("Pause"), platform::ControlState::selected);
    // A press on a selected button is a combined state, so it gets the same title as the selected
    // one and reads "Pause" while held down.
    _playPauseButton->setTitle(DJTPanelLook::localized("Pause"), platform::ControlState::selected | platform::ControlState::highlighted);
    DJTPanelLook::styleMainButton(*_playPauseButton, DJTPanelLook::tintColor());
    _playPauseButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTAudioItemEditViewController&>(target).a_playPause();
    }, platform::ControlEvent::touchUpInside);
    _elapsedTimeLabel = timeLabel(platform::TextAlignment::right);
    _remainingTimeLabel = timeLabel(platform::TextAlignment::left);
    _scrubbingSlider = platform::make<platform::Slider>();
    _scrubbingSlider->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTAudioItemEditViewController&>(target).a_scrub();
    }, platform::ControlEvent::valueChanged);
    _scrubbingSlider->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTAudioItemEditViewController&>(target).a_scrubTouchDown();
    }, platform::ControlEvent::touchDown);
    _scrubbingSlider->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTAudioItemEditViewController&>(target).a_scrubTouchUp();
    }, platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel);
    // The order here must match the indices used in PreviewRow::layoutSubviews: button, elapsed
    // time, slider, remaining time.
    for (const Ref<platform::View>& part : std::vector<Ref<platform::View>>{_playPauseButton, _elapsedTimeLabel, _scrubbingSlider, _remainingTimeLabel})
        row->addSubview(part);
    // The preview goes first, above the buttons.
    bottomView()->insertSubview(row, 0);

    addButton(DJTPanelLook::localized("Open in..."), kOpenInButtonTag, DJTPanelLook::tintColor(),
              [](DJTLibraryItemEditViewController& editor) { static_cast<DJTAudioItemEditViewController&>(editor).a_openIn(); });
    addButton(DJTPanelLook::localized("Export..."), kExportButtonTag, DJTPanelLook::tintColor(),
              [](DJTLibraryItemEditViewController& editor) { static_cast<DJTAudioItemEditViewController&>(editor).a_share(); });
}

void DJTAudioItemEditViewController::viewDidAppear(bool /*animated*/)
{
    // Drops a timer left from an earlier appearance, so that two appearances in a row do not leave
    // two timers ticking.
    if (_updateTimer) _updateTimer->invalidate();
    if (_audioPlayer) _audioPlayer->setURL(platform::URL::fileURL(libraryItem()->path()));
    _updateTimer = platform::Timer::schedule<DJTAudioItemEditViewController>(
        *this, std::chrono::milliseconds(500), platform::Repeats::yes,
        [](DJTAudioItemEditViewController& editor, platform::Timer&) { editor.updateTimer(); }, platform::RunLoopMode::common);
}

void DJTAudioItemEditViewController::viewWillDisappear(bool animated)
{
    DJTLibraryItemEditViewController::viewWillDisappear(animated);
    // The timer ends before the player is emptied, so no later tick reads a player without a file.
    if (_updateTimer) _updateTimer->invalidate();
    _updateTimer.reset();
    stopPlayer();
}

// Stops playback first and then clears the URL, so the shared player no longer refers to this
// item's file. The button is checked for null because this can run through deleteLibraryItem
// before the view has loaded.
void DJTAudioItemEditViewController::stopPlayer()
{
    if (!_audioPlayer) return;
    _audioPlayer->setPlaying(false);
    _audioPlayer->setURL(platform::URL());
    if (_playPauseButton) _playPauseButton->setSelected(false);
}

void DJTAudioItemEditViewController::updateTimer()
{
    if (!_audioPlayer || !_scrubbingSlider) return;
    const double current = _audioPlayer->currentTimeInSeconds();
    const double duration = _audioPlayer->durationInSeconds();
    // A duration of 0 would divide by zero, so the slider keeps its value then. It is also left
    // alone while the user drags, or each tick would pull the thumb back to the playing position.
    // At 30 of 120 seconds the value is 0.25.
    if (duration > 0.0 && !_dragging) _scrubbingSlider->setValue(static_cast<float>(std::clamp(current / duration, 0.0, 1.0)));
    _elapsedTimeLabel->setText(TimeSecondsTransformer::stringForSeconds(current));
    // The remaining time is passed as a negative number: at 30 of 120 seconds it is -90.
    _remainingTimeLabel->setText(TimeSecondsTransformer::stringForSeconds(current - duration));
}

void DJTAudioItemEditViewController::a_playPause()
{
    if (!_audioPlayer) return;
    DJModel& model = DJModel::sharedDJModel();
    // Without a cue output the preview would play over the mix: the decks stop first.
    if (!model.mixer()->preCueingPossible())
        for (const platform::Value& deck : model.turntables())
            if (auto* turntable = dynamic_cast<Turntable*>(deck.asObject())) turntable->setIsPlaying(false);
    // The button takes its state from the player after the change, so it does not claim to play
    // when the player refused to start.
    _audioPlayer->setPlaying(!_audioPlayer->playing());
    _playPauseButton->setSelected(_audioPlayer->playing());
}

void DJTAudioItemEditViewController::a_scrub()
{
    if (!_audioPlayer) return;
    // The slider runs from 0 to 1, so 0.25 of a 120 second file gives 30 seconds.
    _audioPlayer->setStartFrameInSeconds(static_cast<float>(_scrubbingSlider->value() * _audioPlayer->durationInSeconds()));
}

// Rewinds to the beginning, so the next tap on the button plays the file again from 0 instead of
// from its end.
void DJTAudioItemEditViewController::handlePlayerDidFinishPlayback()
{
    if (!_audioPlayer) return;
    _audioPlayer->setPlaying(false);
    _audioPlayer->setStartFrameInSeconds(0.0f);
    if (_playPauseButton) _playPauseButton->setSelected(_audioPlayer->playing());
}

void DJTAudioItemEditViewController::a_openIn()
{
    if (platform::FileOpener::openWith(libraryItem()->path())) return;
    showAlert("openInNoAppsErrorTitle", "openInNoAppsErrorMsg");
}

void DJTAudioItemEditViewController::a_share()
{
    const std::string path = libraryItem()->path();
    const std::optional<std::string> destination = platform::SavePanel::choosePath(platform::paths::lastComponent(path));
    // No destination means that the user chose none; that is no failure, so no alert follows.
    if (!destination) return;
    if (platform::FileManager::copy(path, *destination)) return;
    showAlert("exportFailedErrorTitle", "exportFailedErrorMsg");
}

// Serves both the open and the export failure. The alert is kept in _openInAlert, where a later
// one replaces it.
void DJTAudioItemEditViewController::showAlert(const std::string& titleKey, const std::string& messageKey)
{
    _openInAlert = platform::make<platform::AlertView>(DJTPanelLook::localized(titleKey), DJTPanelLook::localized(messageKey),
                                                       DJTPanelLook::localized("OK"), std::vector<std::string>{});
    _openInAlert->show();
}

void DJTAudioItemEditViewController::deleteLibraryItem()
{
    // The player lets go of the file before the base class deletes the item.
    stopPlayer();
    DJTLibraryItemEditViewController::deleteLibraryItem();
}
