#pragma once
#include "Pellucor/screens/VQTMediaGroupViewController.h"

#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Size.h"

#include <string>
#include <string_view>

class VQMediaSourceViewController;
class VQMediaSourceSwitchPresenter;

/// The base of the Videos source's lists: one group of the videos source shown as rows or as
/// video tiles. The tiles are 321 x 244 points on a tablet and in a regular width, 265 x 199
/// in a compact one, with no section inset; they may show in a regular width, and on a phone
/// also while it lies on its side. The bar carries Cancel (not in the More list, and not in a
/// tablet's popover), the source button while more than one source is active, the display
/// mode on a tablet, the theme, the Tiles and List buttons where tiles may show, and the
/// preview-mode button while pre-cueing is on. An empty
/// group shows the no-videos placeholder. Main thread.
class VQTVideosMediaGroupViewController : public VQTMediaGroupViewController {
    QB_OBJECT(VQTVideosMediaGroupViewController)
public:
    static constexpr platform::Size kRegularTileSize{321.0, 244.0};
    static constexpr platform::Size kCompactTileSize{265.0, 199.0};
    /// The bar's layout buttons, whose tags are the layouts they choose: their names and marks.
    static constexpr std::string_view kTilesTitle = "Tiles";
    static constexpr std::string_view kListTitle = "List";
    static constexpr std::string_view kTilesGlyph = "\u25A6";
    static constexpr std::string_view kListGlyph = "\u2630";
    /// The marks of the source, display-mode and theme buttons.
    static constexpr std::string_view kSourceGlyph = "\u21C4";
    static constexpr std::string_view kFullScreenGlyph = "\u2922";
    static constexpr std::string_view kExitFullScreenGlyph = "\u2921";
    static constexpr std::string_view kThemeGlyph = "\u25D0";

    VQTVideosMediaGroupViewController() = default;
    /// A screen of the videos source's group of `groupType`, taken when the view loads; its
    /// saved state (the scroll position) is kept under `persistenceKey`, restored once the
    /// group has loaded, and its sort under `persistenceKey` + "MediaGroupSortOption" and
    /// + "MediaGroupSortAscending".
    VQTVideosMediaGroupViewController(std::string_view groupType, std::string persistenceKey);
    ~VQTVideosMediaGroupViewController() override;

    const std::string& groupType() const noexcept { return _groupType; }

    /// The group of `type` of the videos source of the shared media library; null when that
    /// source or group is not there.
    static platform::Ref<KWCMediaGroup> videosGroupOfType(std::string_view type);

    /// The container the screen is a tab of; not retained. Its theme prefix becomes the
    /// screen's when the view loads ("videos" without one).
    platform::Ref<VQMediaSourceViewController> sourceViewController() const;
    void setSourceViewController(VQMediaSourceViewController* source);

    /// The tile size of the device and width class now.
    virtual platform::Size tileSize();
    /// The list always; the tiles in a regular width, and on a phone on its side.
    bool isContentLayoutSupported(std::int64_t layout) override;
    /// Rebuilds the bar's items for the display mode, width and layout now.
    virtual void updateNavigationButtons();
    /// The bar's layout buttons (tiles, then list) while they are shown, else empty.
    const std::vector<platform::Ref<platform::Button>>& layoutButtons() const noexcept { return _layoutButtons; }
    /// The bar's preview-mode button while pre-cueing is on (the last item on the right), else
    /// null. It turns the library's preview mode on or off.
    const platform::Ref<platform::Button>& previewModeButton() const noexcept { return _previewModeButton; }
    /// The source button's action: the chooser of the active sources over the button.
    void switchSource();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    /// Once the view stands in its window: the tiles, the layout and the bar of the room it has.
    void viewDidLayoutSubviews() override;
    void updatePlaceholderState() override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    /// The video tile: the object's thumbnail, the video styles, no queue or history marks.
    platform::Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView& view, std::int64_t section) override;

protected:
    /// Registers the tiles for "mediaObjectCell": a tile of class `C` that shows the object's
    /// video thumbnail.
    template <class C>
    void registerVideoTileClass()
    {
        collectionView()->registerCell(kTileIdentifier, [] {
            auto tile = platform::make<C>();
            tile->setImageKeyPath("videoThumbnailImage");
            return platform::Ref<platform::CollectionViewCell>(tile);
        });
    }
    static inline const std::string kTileIdentifier = "mediaObjectCell";
    /// Applies the tile size to the grid's layout.
    void applyTileSize();
    /// Whether the device is a phone lying on its side: its window wider than high.
    bool isPhoneOnItsSide();

private:
    /// A compact bar button showing `glyph`, named `labelKey` for the screen reader.
    platform::Ref<platform::Button> makeBarButton(std::string_view glyph, std::string_view labelKey);
    /// One that sends `action` up the responder chain.
    platform::Ref<platform::Button> makeChainButton(std::string_view glyph, std::string_view labelKey, std::string_view action);
    platform::Ref<platform::Button> makeLayoutButton(std::string_view glyph, std::string_view labelKey, std::int64_t layout);
    /// Applies the tiles, the stored layout and the bar when the room changed since last time.
    void followRoom();

    /// The room the tiles, the layout and the bar were last made for.
    struct Room {
        platform::Size tile;
        bool tiles = false;
        bool compact = false;
        std::int32_t displayMode = -1;
        friend bool operator==(const Room&, const Room&) = default;
    };
    Room _room;

    std::string _groupType;
    platform::Weak<VQMediaSourceViewController> _source;
    platform::Ref<platform::Button> _sourceButton;
    platform::Ref<VQMediaSourceSwitchPresenter> _switcher;
    std::vector<platform::Ref<platform::Button>> _layoutButtons;
    platform::Ref<platform::Button> _previewModeButton;
    platform::Observation _layoutSetting;
};
