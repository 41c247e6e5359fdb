#pragma once
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBTrack;
class Turntable;
class VQMediaTransitionViewController;

namespace platform {
class Window;
}  // namespace platform

/// The application's side of the media library: installs the framework's shared library when
/// first used, and its preview player and tempo-and-key source when the library is first
/// shown; presents the library for a deck; loads what the user chooses there through the song
/// loader and makes the list it came from automix's playlist; forwards a hardware controller's
/// browse commands. One shared instance for the process. Main thread.
class DJTPellucor : public platform::Object, public VQPellucorViewControllerDelegate {
    QB_OBJECT(DJTPellucor)
public:
    static inline const std::string kDisplayModeSetting = "VQPellucorDisplayMode";
    static inline const std::string kThemeStyleSetting = VQPellucorViewController::kThemeStyleSetting;
    static inline const std::string kPreviewModeEnabledSetting = "VQMediaPreviewModeEnabled";
    static inline const std::string kPreCueingEnabledSetting = "VQMediaPreCueingEnabled";
    /// The application-state flag set each time the library is shown.
    static inline const std::string kDidShowFlag = "DJTPellucorDidShow";
    static inline const platform::Key kIsShowingLibrary{"isShowingLibrary"};
    /// Media types a presenter asks for.
    static constexpr std::uint64_t kMediaTypeAudio = 0x00FF;
    static constexpr std::uint64_t kMediaTypeVideo = 0xFF00;
    static constexpr std::uint64_t kMediaTypeAny = ~0ULL;
    /// Seconds the library view takes to move between a popover and the whole window.
    static constexpr double kZoomDuration = 0.4;
    /// Seconds the cover over the moved library takes to fade out.
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kTransitionCornerRadius = 10.0;
    /// How much taller than the popover the library starts its move to full screen.
    static constexpr double kTransitionExtraHeight = 20.0;
    /// Whether the library moves between display modes now.
    bool isInDisplayModeTransition() const noexcept { return static_cast<bool>(_transition); }
    /// A tablet whose window around `source` is compact across shows the library full screen.
    static bool isCompactWidth(platform::ViewController& source);
    /// The identifier of the list of all songs.
    static constexpr std::int64_t kAllSongsIdentifier = 1111;
    /// The grouping types of a chosen list.
    static constexpr std::int32_t kGroupingSongs = 0;
    static constexpr std::int32_t kGroupingAlbum = 1;
    static constexpr std::int32_t kGroupingArtist = 2;
    static constexpr std::int32_t kGroupingGenre = 3;
    static constexpr std::int32_t kGroupingPlaylist = 4;
    static constexpr std::int32_t kGroupingMatch = 5;

    /// What automix calls the list a track was chosen from.
    struct PlaylistContext {
        std::string name;
        platform::Value identifier;
        std::int64_t groupingType = -1;
    };

    /// Made on the first call, which installs the framework's shared library; never released.
    static DJTPellucor& defaultLibrary();
    DJTPellucor();
    ~DJTPellucor() override;

    /// Shows the library for `turntable` as a popover from `rect` in `source`'s view, or full
    /// screen, as the display-mode setting says. A shown load alert is only closed instead.
    void chooseTrack(platform::ViewController& source, platform::Rect rect, std::uint64_t permittedArrowDirections,
                     Turntable& turntable, std::uint64_t mediaType);
    void dismissLibrary();
    bool isShowingLibrary() const;

    /// The deck a choice loads onto: the one set, else the model's inactive deck.
    platform::Ref<Turntable> currentTurntableToLoad() const;
    void setCurrentTurntableToLoad(platform::Ref<Turntable> turntable);
    std::uint64_t currentMediaType() const noexcept { return _mediaType; }
    void setCurrentMediaType(std::uint64_t mediaType) { _mediaType = mediaType; }
    std::int32_t pellucorDisplayMode() const noexcept { return _displayMode; }

    /// The track that seeds the match list: what the audience hears while another deck is
    /// loaded, kept while the user loads from the match list.
    platform::Ref<QBTrack> currentMatchTrack();
    void resetCurrentMatchTrack();
    /// "Active Deck" while the deck to load plays; the other deck's remaining time while it
    /// plays; none otherwise.
    std::optional<std::string> topTitleString() const;

    /// A remaining time as the library's title shows it: "-mm:ss".
    static std::string remainingTimeText(double seconds);
    /// The line under the library's titles for `seconds` left: the negative time, on a tablet in
    /// "Remaining: %@".
    static std::string remainingTimeLine(double seconds, bool tablet);
    /// The sources shown for a media type.
    static std::vector<std::int32_t> activeSourcesForMediaType(std::uint64_t mediaType);
    /// The automix context of a list chosen from `collection` grouped by `groupingType`.
    static PlaylistContext playlistContext(std::int32_t groupingType, const platform::Value& collection,
                                           const platform::Value& chosenObject);

    // A hardware controller's browse commands; each first closes a shown load alert.
    void externalControlDown();
    void externalControlUp();
    /// Not forwarded when it closed an alert.
    void externalControlBack();
    void externalControlSelectWithTurntable(platform::Ref<Turntable> turntable);
    /// The library's next and previous tab.
    void externalControlNextSection();
    void externalControlPreviousSection();
    void externalControlNextSource();
    void externalControlPreviousSource();
    /// Leaves a shown alert alone.
    void externalControlTogglePreview();

    /// The library screen, made on the first presentation.
    const platform::Ref<VQPellucorViewController>& libraryViewController() const noexcept { return _libraryViewController; }
    /// Drops the closed library screen, so the next presentation makes a new one.
    void applicationDidEnterBackground();
    /// A shown library popover takes the new theme's background colour.
    void themeDidChange();
    /// Opens the streaming service's page of the maker's web site.
    void spotifyLearnMore();
    // The streaming session's sign-in, reported to analytics; a failure's user info holds
    // "error" (a dictionary of "domain", "code" and "description").
    void spotifySessionDidStartLogin(const platform::Notification& notification);
    void spotifySessionLoginFailed(const platform::Notification& notification);
    void spotifySessionDidLogin(const platform::Notification& notification);

    // VQPellucorViewControllerDelegate
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController& controller, const platform::Value& mediaObject,
                                                   std::uint64_t index, const platform::ValueArray& objects,
                                                   const platform::Value& collection, std::int32_t groupingType) override;
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController& controller,
                                                        const platform::ValueArray& objects) override;
    /// Queues a track of each object (those the factory makes a track of), at the end.
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController& controller, const platform::ValueArray& objects) override;
    /// Takes every queued track of these objects out of the queue.
    void libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController& controller,
                                                          const platform::ValueArray& objects) override;
    std::string remainingTimeToDisplay(VQPellucorViewController& controller) override;
    /// Keeps the new mode for the next presentation and moves a shown library into it: from its
    /// popover it grows to the whole window, then shows full screen; from full screen it shrinks
    /// into a new popover. Each move takes `kZoomDuration`, then a cover fades in `kFadeDuration`.
    void libraryDidChangedDisplayMode(VQPellucorViewController& controller) override;
    void libraryDidClose(VQPellucorViewController& controller) override;
    /// A picked picture-library asset loads like a chosen object.
    void assetsLibraryViewControllerDidPickAsset(const platform::Value& asset);

private:
    void makeLibraryViewController();
    void present(platform::ViewController& source);
    void presentInPopover(const platform::Ref<platform::ViewController>& content, platform::ViewController& source);
    void presentModally(bool animated);
    void dismissModally(bool animated);
    platform::Size popoverContentSize() const;
    /// The window the library was last presented in, none when its screen is in none.
    platform::Ref<platform::Window> mainWindow() const;
    void makeTransition(platform::Window& window);
    void zoomToFullScreen(platform::Window& window);
    void zoomIntoPopover(platform::Window& window);
    void fadeOutTransition();
    void logOpenLibrary() const;
    void setAutomixContext(std::uint64_t index, const platform::ValueArray& objects, std::int32_t groupingType,
                           const platform::Value& collection, const platform::Value& chosenObject);
    void switchSourceBy(int step);

    platform::Ref<Turntable> _turntableToLoad;
    platform::Ref<QBTrack> _matchTrack;
    std::uint64_t _mediaType = kMediaTypeAny;
    platform::Rect _sourceRect{};
    std::uint64_t _arrowDirections = 0;
    std::int32_t _displayMode = 0;
    platform::Ref<VQPellucorViewController> _libraryViewController;
    platform::Observation _preCueing;
    platform::Ref<platform::ViewController> _sourceViewController;
    platform::NotificationCenter::Token _themeChanges;
    platform::NotificationCenter::Token _learnMore;
    bool _presentedModally = false;
    /// The layer over the main window that the library moves in, during a display-mode switch.
    platform::Ref<VQMediaTransitionViewController> _transition;
};
