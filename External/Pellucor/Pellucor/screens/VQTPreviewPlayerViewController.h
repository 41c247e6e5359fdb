#pragma once
#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"

#include <memory>

namespace platform {
class Timer;
}
class VQPellucorViewController;

/// The preview bar a list shows over the row it previews: play or stop, the position with a
/// scrubber and the length, add to or remove from the queue, and load onto a deck, the buttons
/// drawn as pictures. It shows
/// the shared player's state (disabled while the item loads) and refreshes twice a second while
/// visible and on every player or queue notice. The presenter loads the item before showing
/// it; closing the bar unloads the item unless another screen has replaced it. Main thread.
class VQTPreviewPlayerViewController : public VQMediaViewController {
    QB_OBJECT(VQTPreviewPlayerViewController)
public:
    static constexpr double kPreferredWidth = 400.0;
    static constexpr double kPreferredHeight = 60.0;
    static constexpr double kRefreshSeconds = 0.5;

    VQTPreviewPlayerViewController() = default;
    explicit VQTPreviewPlayerViewController(platform::Ref<VQMediaAudioPlayerItem> item);
    ~VQTPreviewPlayerViewController() override;

    const platform::Ref<VQMediaAudioPlayerItem>& audioPlayerItem() const noexcept { return _item; }
    platform::Ref<VQPellucorViewController> libraryViewController() const;
    void setLibraryViewController(VQPellucorViewController* library);

    const platform::Ref<platform::Button>& transportButton() const noexcept { return _transportButton; }
    const platform::Ref<platform::Button>& queueButton() const noexcept { return _queueButton; }
    const platform::Ref<platform::Button>& loadButton() const noexcept { return _loadButton; }
    const platform::Ref<platform::Slider>& scrubbingSlider() const noexcept { return _scrubbingSlider; }
    const platform::Ref<platform::Label>& durationLabel() const noexcept { return _durationLabel; }
    const platform::Ref<platform::Label>& currentTimeLabel() const noexcept { return _currentTimeLabel; }
    /// Whether the transport shows its pause look (the player plays).
    bool showsPauseLook() const noexcept { return _pauseLook; }
    /// The picture each button shows now ("icon-play", "icon-pause", "icon-add-to-queue",
    /// "icon-add-to-queue-active", "icon-load-song").
    const std::string& transportImageName() const noexcept { return _transportImage; }
    const std::string& queueImageName() const noexcept { return _queueImage; }
    /// The colour of the queued look and the scrubber's thumb; the theme's tint unless set.
    platform::Ref<platform::Color> tintColor() const;
    void setTintColor(platform::Ref<platform::Color> color) { _tint = std::move(color); }
    bool isRefreshing() const noexcept { return static_cast<bool>(_timer); }

    /// Every control from the shared player and the queue.
    void update();
    /// The library's queue holds the item's object.
    bool mediaObjectInQueue() const;
    /// Stops a playing preview, else plays.
    void play();
    /// Adds the item's object to the queue, or takes it out.
    void toggleMediaObjectQueueState();
    /// Hands the item's object to the host to load (no list, grouping -1), unloads the preview
    /// and closes the bar.
    void loadMediaObjectItem();
    /// Seeks the player to the scrubber's value.
    void scrubbingDidFinish();
    /// Closes the bar: by its presenter, or by the popover it shows in.
    void dismissBar(bool animated);
    void setDismissAction(std::function<void(bool animated)> action) { _dismissAction = std::move(action); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    platform::Ref<platform::Button> makeButton(const char* image, const char* accessibilityLabel, void (VQTPreviewPlayerViewController::*action)());
    /// Gives `button` the picture of `name` in `color`, and a lighter one for its disabled look.
    static void setButtonImage(platform::Button& button, const char* name, const platform::Color& color);

    platform::Ref<VQMediaAudioPlayerItem> _item;
    platform::Weak<VQPellucorViewController> _library;
    platform::Ref<platform::Button> _transportButton;
    platform::Ref<platform::Button> _queueButton;
    platform::Ref<platform::Button> _loadButton;
    platform::Ref<platform::Slider> _scrubbingSlider;
    platform::Ref<platform::Label> _durationLabel;
    platform::Ref<platform::Label> _currentTimeLabel;
    platform::Ref<VQMediaDurationTransformer> _durationTransformer = platform::make<VQMediaDurationTransformer>();
    std::shared_ptr<platform::Timer> _timer;
    std::vector<platform::NotificationCenter::Token> _tokens;
    std::function<void(bool)> _dismissAction;
    platform::Ref<platform::Color> _tint;
    std::string _transportImage;
    std::string _queueImage;
    bool _pauseLook = false;
};
