/*
 * Shows the shared player and the library's queue in a bar of controls, and sends the user's
 * commands to them. The controls call play, toggleMediaObjectQueueState, loadMediaObjectItem and
 * scrubbingDidFinish, which do not redraw anything themselves. The outcome comes back through
 * update(), run by the timer while the bar is visible and by the notices registered in
 * viewDidLoad. loadView must have made the controls first, so update() returns at once without a
 * loaded view.
 */
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQTThemeImages.h"
#include "Pellucor/model/VQMediaListNotifications.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <chrono>
#include <cmath>
#include <limits>

using platform::Ref;

namespace {

/// The grey of the bar's controls.
Ref<platform::Color> controlGrey() { return platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0); }

/// The bar's own view, laid out in one row as its controls ask.
class PreviewBarView final : public platform::View {
public:
    void layoutSubviews() override
    {
        // The controls belong to the controller, so the view looks it up on each layout; with no
        // such controller nothing is placed.
        if (const auto bar = platform::dynamicRefCast<VQTPreviewPlayerViewController>(viewController())) layoutBar(*bar);
    }

private:
    /// [transport]-20-[time]-8-[scrubber]-8-[length]-20-[queue]-15-[load], 8 from each edge, all
    /// on the vertical centre; the scrubber takes what is left.
    void layoutBar(VQTPreviewPlayerViewController& bar)
    {
        constexpr double kStandard = 8.0;
        const platform::Rect box = bounds();
        const auto place = [&](const Ref<platform::View>& view, double x, double width) {
            // The height is what the control asks for, at least 24 and at most the bar's. In a bar
            // 60 high, a control asking for 30 is put at y 15.
            const double height = std::min(box.height, std::max(view->sizeThatFits({width, box.height}).height, 24.0));
            view->setFrame({x, std::floor((box.height - height) / 2.0), width, height});
        };
        // Rounded up with 4 to spare, so a fractional text width is not cut: 30.2 becomes 35.
        const auto widthOf = [](const Ref<platform::View>& view) { return std::ceil(view->sizeThatFits({1000.0, 44.0}).width) + 4.0; };
        double x = kStandard;
        const double transport = std::max(44.0, widthOf(bar.transportButton()));
        place(bar.transportButton(), x, transport);
        x += transport + 20.0;
        const double time = widthOf(bar.currentTimeLabel());
        place(bar.currentTimeLabel(), x, time);
        x += time + kStandard;
        const double load = std::max(44.0, widthOf(bar.loadButton()));
        const double queue = std::max(44.0, widthOf(bar.queueButton()));
        const double length = widthOf(bar.durationLabel());
        // From here the controls are placed from the right edge inwards, each step taking off the
        // gap and the next width. In a bar 400 wide with buttons of 44 and labels of 36, load is
        // at 348, queue at 289 and length at 233. The left side has reached 116, so the scrubber
        // gets 233 - 8 - 116 = 109.
        double right = box.width - kStandard - load;
        place(bar.loadButton(), right, load);
        right -= 15.0 + queue;
        place(bar.queueButton(), right, queue);
        right -= 20.0 + length;
        place(bar.durationLabel(), right, length);
        // In a narrow bar the two sides may meet; the width then stops at zero instead of going
        // negative.
        place(bar.scrubbingSlider(), x, std::max(0.0, right - kStandard - x));
    }
};

}  // namespace

const platform::ClassInfo& VQTPreviewPlayerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTPreviewPlayerViewController>("VQTPreviewPlayerViewController",
                                                                                            VQMediaViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTPreviewPlayerViewController);

VQTPreviewPlayerViewController::VQTPreviewPlayerViewController(Ref<VQMediaAudioPlayerItem> item) : _item(std::move(item))
{
    setPreferredContentSize({kPreferredWidth, kPreferredHeight});
}

VQTPreviewPlayerViewController::~VQTPreviewPlayerViewController()
{
    // Covers a bar destroyed without viewWillDisappear, which otherwise ends the timer.
    if (_timer) _timer->invalidate();
}

Ref<VQPellucorViewController> VQTPreviewPlayerViewController::libraryViewController() const { return _library.lock(); }

void VQTPreviewPlayerViewController::setLibraryViewController(VQPellucorViewController* library)
{
    // Held weakly, so the bar does not keep the library alive; users of libraryViewController()
    // must handle null.
    _library = platform::Weak<VQPellucorViewController>(library);
}

Ref<platform::Color> VQTPreviewPlayerViewController::tintColor() const
{
    // A colour set on the bar wins, then the theme's, then a fixed blue when there is no theme or
    // it has no tint.
    if (_tint) return _tint;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    return theme && theme->itunesTintColor() ? theme->itunesTintColor() : platform::Color::rgb(0.0, 0.48, 1.0);
}

void VQTPreviewPlayerViewController::setButtonImage(platform::Button& button, const char* name, const platform::Color& color)
{
    // Both states are set together, so a change of picture cannot leave the old icon in the
    // disabled look.
    button.setImage(VQTThemeImages::templateImageNamed(name, color), platform::ControlState::normal);
    button.setImage(VQTThemeImages::templateImageNamed(name, *platform::Color::white(0.78)), platform::ControlState::disabled);
}

Ref<platform::Button> VQTPreviewPlayerViewController::makeButton(const char* image, const char* accessibilityLabel,
                                                                 void (VQTPreviewPlayerViewController::*action)())
{
    auto button = platform::make<platform::Button>();
    setButtonImage(*button, image, *controlGrey());
    button->setAccessibilityLabel(platform::LocalizedStrings::main().localizedString(accessibilityLabel));
    // The target passed in is the controller registered here, which makes the cast valid. The
    // handler captures only the member pointer, not the controller.
    button->addTarget(*this, [action](platform::Object& target, platform::Control&, platform::Event*) {
        (static_cast<VQTPreviewPlayerViewController&>(target).*action)();
    }, platform::ControlEvent::touchUpInside);
    return button;
}

void VQTPreviewPlayerViewController::loadView()
{
    setView(platform::make<PreviewBarView>());
    const Ref<platform::View> root = view();
    root->setBackgroundColor(platform::Color::white(0.97));
    _transportButton = makeButton("icon-play", "Stop preview", &VQTPreviewPlayerViewController::play);
    // Must name the picture just given to the button, because update() redraws only when the name
    // differs.
    _transportImage = "icon-play";
    const auto makeTimeLabel = [] {
        auto label = platform::make<platform::Label>();
        label->setFont(platform::Font::systemFont(12.0));
        label->setTextColor(controlGrey());
        label->setText("00:00");
        return label;
    };
    _currentTimeLabel = makeTimeLabel();
    _scrubbingSlider = platform::make<platform::Slider>();
    _scrubbingSlider->setAccessibilityLabel(platform::LocalizedStrings::main().localizedString("Scrub"));
    // 0x43 is 67, so the track behind the thumb matches the grey of the other controls.
    _scrubbingSlider->setMinimumTrackImage(platform::Image::filled(2, 2, 0xFF000000u | 0x434343u), platform::ControlState::normal);
    _scrubbingSlider->setMaximumTrackImage(platform::Image::filled(2, 2, 0xFF000000u | 0xB6B6B6u), platform::ControlState::normal);
    // Only the release is handled, inside or outside the slider, so a drag seeks once, at its end.
    _scrubbingSlider->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQTPreviewPlayerViewController&>(target).scrubbingDidFinish();
    }, platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside);
    _durationLabel = makeTimeLabel();
    _queueButton = makeButton("icon-add-to-queue", "Add to queue", &VQTPreviewPlayerViewController::toggleMediaObjectQueueState);
    _queueImage = "icon-add-to-queue";
    _loadButton = makeButton("icon-load-song", "Load song", &VQTPreviewPlayerViewController::loadMediaObjectItem);
    // The order of adding does not affect the layout, which reaches each control through the
    // controller's accessors.
    for (const Ref<platform::View>& control : std::initializer_list<Ref<platform::View>>{
             _transportButton, _currentTimeLabel, _scrubbingSlider, _durationLabel, _queueButton, _loadButton})
        root->addSubview(control);
}

void VQTPreviewPlayerViewController::viewDidLoad()
{
    VQMediaViewController::viewDidLoad();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Weak, so the stored observers neither keep the bar alive nor call one that is gone.
    const platform::Weak<VQTPreviewPlayerViewController> weak(this);
    const auto refresh = [weak](const platform::Notification&) {
        if (const Ref<VQTPreviewPlayerViewController> bar = weak.lock()) bar->update();
    };
    // Registered once per load and not on each appearance, so notices refresh the bar even while
    // its timer is stopped.
    for (const std::string_view name : {VQMediaDidAddTrackToQueueNotification, VQMediaDidRemoveTrackFromQueueNotification,
                                        VQMediaDidUpdateQueueNotification, VQMediaAudioPlayerStateDidChangeNotification})
        _tokens.push_back(center.addObserver(name, nullptr, refresh));
}

void VQTPreviewPlayerViewController::viewWillAppear(bool animated)
{
    VQMediaViewController::viewWillAppear(animated);
    // Drawn on each appearance and not in loadView, so a tint set after the view loaded is picked
    // up.
    if (_scrubbingSlider)
        _scrubbingSlider->setThumbImage(VQTThemeImages::templateImageNamed("preview-slider-thumb", *tintColor()), platform::ControlState::normal);
    // Fills the controls at once; the timer's first tick comes only after half a second.
    update();
    // A second appearance without a disappearance in between would otherwise leave two timers
    // running.
    if (_timer) _timer->invalidate();
    _timer = platform::Timer::schedule<VQTPreviewPlayerViewController>(
        *this, std::chrono::milliseconds(500), platform::Repeats::yes, [](VQTPreviewPlayerViewController& bar, platform::Timer&) { bar.update(); });
}

void VQTPreviewPlayerViewController::viewWillDisappear(bool animated)
{
    VQMediaViewController::viewWillDisappear(animated);
    if (_timer) _timer->invalidate();
    // isRefreshing() reads this pointer, so it has to be cleared as well as invalidated.
    _timer.reset();
    // A preview another screen has started since is left alone.
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    if (player && _item && player->currentItem() == _item) player->unloadCurrentItem();
}

void VQTPreviewPlayerViewController::update()
{
    if (!isViewLoaded()) return;
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    // A missing player counts as loading, so the early return below also protects the later uses
    // of player.
    const std::int32_t state = player ? player->state() : VQMediaAudioPlayer::kStateLoading;
    _pauseLook = state == VQMediaAudioPlayer::kStatePlaying;
    // The name is compared first, so the half-second refresh does not set the same picture again
    // and again.
    if (const std::string transport = _pauseLook ? "icon-pause" : "icon-play"; transport != _transportImage) {
        _transportImage = transport;
        setButtonImage(*_transportButton, _transportImage.c_str(), *controlGrey());
    }
    // While loading, the scrubber is parked at 0 of 1. The return leaves the time labels and the
    // queue picture as they last were.
    if (state == VQMediaAudioPlayer::kStateLoading) {
        _transportButton->setEnabled(false);
        _scrubbingSlider->setMaximumValue(1.0f);
        _scrubbingSlider->setValue(0.0f);
        _scrubbingSlider->setEnabled(false);
        view()->setNeedsLayout();
        return;
    }
    // A stopped player keeps the transport as it was: after a failed load it stays disabled.
    if (state == VQMediaAudioPlayer::kStatePaused || state == VQMediaAudioPlayer::kStatePlaying) _transportButton->setEnabled(true);
    _scrubbingSlider->setEnabled(true);
    const double t = player->currentTime();
    const double d = player->duration();
    _durationLabel->setText(_durationTransformer->transformedValue(platform::Value(d)).toString());
    _currentTimeLabel->setText(_durationTransformer->transformedValue(platform::Value(t)).toString());
    // During a drag the scrubber is left alone, or the refresh would pull the thumb from under the
    // finger. An unknown (NaN) length or position becomes 1 or 0. The maximum goes first, so that
    // a position of 42 is already in range when it is set.
    if (!_scrubbingSlider->isTracking()) {
        _scrubbingSlider->setMaximumValue(std::isnan(d) ? 1.0f : static_cast<float>(d));
        _scrubbingSlider->setValue(std::isnan(t) ? 0.0f : static_cast<float>(t));
    }
    const bool queued = mediaObjectInQueue();
    if (const std::string picture = queued ? "icon-add-to-queue-active" : "icon-add-to-queue"; picture != _queueImage) {
        _queueImage = picture;
        setButtonImage(*_queueButton, _queueImage.c_str(), queued ? *tintColor() : *controlGrey());
    }
    // The label widths follow their texts, so new times can shift the whole row.
    view()->setNeedsLayout();
}

bool VQTPreviewPlayerViewController::mediaObjectInQueue() const
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    // False also when the library is gone, its data source is of another type, or the bar has no
    // item.
    auto* queue = library ? dynamic_cast<VQMediaQueueDataSource*>(library->queueDataSource().get()) : nullptr;
    return queue && _item && queue->containsMediaObject(_item->mediaObject().asObject());
}

void VQTPreviewPlayerViewController::play()
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    if (!player) return;
    // Any state other than playing resumes, so paused and stopped are treated alike.
    if (player->state() == VQMediaAudioPlayer::kStatePlaying) player->stop();
    else player->resume();
}

void VQTPreviewPlayerViewController::toggleMediaObjectQueueState()
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    if (!library || !_item) return;
    const Ref<platform::Object> object(_item->mediaObject().asObject());
    // Decided from the queue itself and not from the button's picture, which may lag behind it
    // until the next update.
    if (mediaObjectInQueue()) library->removeMediaObjectFromQueue(object);
    else library->addMediaObjectToQueue(object);
}

void VQTPreviewPlayerViewController::loadMediaObjectItem()
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    // The host hears of the object before the preview is unloaded. Without a library, delegate or
    // item this call is skipped, but the preview still ends and the bar still closes.
    if (library && library->delegate() && _item)
        library->delegate()->libraryViewControllerDidSelectMediaObject(*library, _item->mediaObject(), std::numeric_limits<std::uint64_t>::max(),
                                                                       {}, {}, -1);
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    dismissBar(true);
}

void VQTPreviewPlayerViewController::scrubbingDidFinish()
{
    // The scrubber's maximum is the duration, so its value is already a time: halfway through 180
    // gives 90.
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer())
        player->setTime(static_cast<double>(_scrubbingSlider->value()));
}

void VQTPreviewPlayerViewController::dismissBar(bool animated)
{
    if (_dismissAction) {
        // Called through a copy, because the action may replace _dismissAction or release this bar
        // while it runs. Nothing of the bar is touched afterwards.
        const std::function<void(bool)> action = _dismissAction;
        action(animated);
    } else if (const Ref<platform::ViewController> presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(animated);
    }
}
