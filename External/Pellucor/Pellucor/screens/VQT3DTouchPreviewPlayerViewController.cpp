/*
 * Builds the preview card of a held row and ties it to the shared player and the library. Loading
 * the view lets the base class create the slider and time labels, then gathers them in a new root
 * view with a track cell and two hints. Once the card has appeared, its item goes to the shared
 * player. The actions are built on request from what the queue holds at that moment, and the queue
 * action reaches the library through the inherited library controller. Each of these steps copes
 * with a missing item.
 */
#include "Pellucor/screens/VQT3DTouchPreviewPlayerViewController.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Slider.h"

#include <map>

using platform::Ref;

const platform::ClassInfo& VQT3DTouchPreviewPlayerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQT3DTouchPreviewPlayerViewController>(
        "VQT3DTouchPreviewPlayerViewController", VQTPreviewPlayerViewController::staticClassInfo());
    return info;
}

VQT3DTouchPreviewPlayerViewController::VQT3DTouchPreviewPlayerViewController(Ref<VQMediaAudioPlayerItem> item)
    : VQTPreviewPlayerViewController(std::move(item))
{
}

void VQT3DTouchPreviewPlayerViewController::loadView()
{
    // The bar makes the controls and their actions; the card shows the scrubber and the times
    // in a view of its own, without the bar's buttons.
    VQTPreviewPlayerViewController::loadView();
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    auto root = platform::make<platform::View>(platform::Rect{0, 0, kCardWidth, 100});
    root->setBackgroundColor(platform::Color::whiteColor());
    const Ref<platform::Slider>& slider = scrubbingSlider();
    slider->setAccessibilityLabel(strings.localizedString("Scrub"));
    const auto makeHint = [&](const char* key) {
        auto label = platform::make<platform::Label>();
        label->setText(strings.localizedString(key));
        label->setTextColor(platform::Color::white(2.0 / 3.0));
        label->setFont(platform::Font::systemFont(14.0));
        return label;
    };
    _scrubLabel = makeHint("3DTouchPreviewScrub");
    _loadLabel = makeHint("3DTouchPreviewLoad");
    _trackCell = platform::make<VQMediaTrackCell>("previewCell");
    _trackCell->contextMenuButton()->setHidden(true);
    _trackCell->setShowInQueueImage(false);
    _trackCell->setShowInHistoryImage(false);
    _trackCell->detailsView()->setDisplayArtworkImage(true);
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    const Ref<platform::Object> object(audioPlayerItem() ? audioPlayerItem()->mediaObject().asObject() : nullptr);
    // The object is passed by reference, so it must exist; without an item or an info source the
    // cell is given no track.
    if (info && object) _trackCell->setMediaObject(info->trackForMediaObject(*object));
    _trackCell->setThemeStyleName(platform::Value(std::string("previewCellViewStyles")));
    // The vector fixes the order in which the subviews are added, which the map, sorted by name,
    // would not keep. The names must match those in square brackets in the format strings below.
    const std::vector<std::pair<std::string, Ref<platform::View>>> views{
        {"scrubbingSlider", slider}, {"durationLabel", durationLabel()}, {"currentTimeLabel", currentTimeLabel()},
        {"scrubLabel", _scrubLabel}, {"loadLabel", _loadLabel},          {"trackCell", _trackCell}};
    std::map<std::string, Ref<platform::View>, std::less<>> named;
    for (const auto& [name, subview] : views) {
        // The slider and time labels come from the base class's loading step, so they leave any
        // view they were placed in before they join this root.
        subview->removeFromSuperview();
        // Otherwise the autoresizing mask would become constraints of its own and conflict with
        // the ones added below.
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(subview);
        named.emplace(name, subview);
    }
    // The slider's top lands at 5 + 58 + 10 = 73. The chain has no closing edge, so the last hint
    // is not tied to the root's bottom.
    root->addConstraintsWithVisualFormat("V:|-(5.0)-[trackCell(==58.0)]-(10.0)-[scrubbingSlider]-(20.0)-[scrubLabel]-[loadLabel]", named);
    root->addConstraintsWithVisualFormat("H:|[trackCell]|", named);
    // This row has no edges either: centring the slider below places it. On a root 340 wide the
    // slider runs from 50 to 290, which leaves 50 on each side for a time label and its gap.
    root->addConstraintsWithVisualFormat("H:[currentTimeLabel]-[scrubbingSlider(==240.0)]-[durationLabel]", named);
    using Attribute = platform::LayoutConstraint::Attribute;
    const auto equal = [&](const Ref<platform::View>& a, Attribute attribute, const Ref<platform::View>& b) {
        root->addConstraint(platform::make<platform::LayoutConstraint>(a.get(), attribute, platform::LayoutConstraint::Relation::equal, b.get(),
                                                                       attribute, 1.0, 0.0));
    };
    // The vertical format names neither time label, so their height on the card comes from the
    // slider alone.
    equal(durationLabel(), Attribute::centerY, slider);
    equal(currentTimeLabel(), Attribute::centerY, slider);
    for (const Ref<platform::View>& centred : {Ref<platform::View>(slider), Ref<platform::View>(_scrubLabel), Ref<platform::View>(_loadLabel)})
        equal(centred, Attribute::centerX, root);
    // Set last, so that the finished tree becomes the controller's view in place of the base
    // class's result.
    setView(root);
    setPreferredContentSize({0.0, kCardHeight});
}

void VQT3DTouchPreviewPlayerViewController::viewDidAppear(bool animated)
{
    VQTPreviewPlayerViewController::viewDidAppear(animated);
    // Without a shared player or an item the card still shows, and nothing is loaded.
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer(); player && audioPlayerItem()) player->loadItem(audioPlayerItem());
}

std::vector<VQT3DTouchPreviewPlayerViewController::PreviewAction> VQT3DTouchPreviewPlayerViewController::previewActionItems()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    // The actions hold the card weakly, so a list of them kept by a caller does not keep the card
    // alive.
    const platform::Weak<VQT3DTouchPreviewPlayerViewController> weak(this);
    const Ref<VQPellucorViewController> library = libraryViewController();
    // The cast gives null for a missing source as well as for one of another type; the object then
    // counts as not queued and the title is "Add to Queue".
    auto* queue = library ? dynamic_cast<VQMediaQueueDataSource*>(library->queueDataSource().get()) : nullptr;
    const Ref<platform::Object> object(audioPlayerItem() ? audioPlayerItem()->mediaObject().asObject() : nullptr);
    const bool queued = queue && object && queue->containsMediaObject(object.get());
    std::vector<PreviewAction> actions;
    // The queued flag is copied into the action, so the choice does what its title says even if
    // the queue has changed in the meantime.
    actions.push_back({strings.localizedString(queued ? "Remove from Queue" : "Add to Queue"), [weak, queued] {
                           // Card, library and object are looked up when the action runs, not when
                           // it is built; if one of them is gone, the choice does nothing.
                           const Ref<VQT3DTouchPreviewPlayerViewController> card = weak.lock();
                           const Ref<VQPellucorViewController> owner = card ? card->libraryViewController() : nullptr;
                           const Ref<platform::Object> shown(card && card->audioPlayerItem() ? card->audioPlayerItem()->mediaObject().asObject() : nullptr);
                           if (!owner || !shown) return;
                           if (queued) owner->removeMediaObjectFromQueue(shown);
                           else owner->addMediaObjectToQueue(shown);
                       }});
    actions.push_back({strings.localizedString("Load"), [weak] {
                           if (const Ref<VQT3DTouchPreviewPlayerViewController> card = weak.lock()) card->loadMediaObjectItem();
                       }});
    return actions;
}
