/*
 * Fills a row from a host track and the song behind it, and swaps the context menu button for a
 * Delete button in edit mode. Name, artist, artwork, duration and availability come from the
 * track; tempo, key and the explicit mark come from its song. The Delete button's hidden flag is
 * itself the record of edit mode.
 */
#include "Pellucor/look/VQMediaTrackCell.h"

#include "Pellucor/model/KWTrack.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/UI/Color.h"

#include <algorithm>


using platform::Ref;
using platform::Value;

namespace {

/// A value of the track's song, when the song answers it.
Value songValue(const KWTrack& track, std::string_view key)
{
    const Ref<platform::Object> song = track.mediaObject();
    // A track without a song gives an empty Value, which the callers pass on as they would a real
    // one.
    return song ? VQMediaItemExtensions::valueOfEntity(*song, key) : Value();
}

}  // namespace

const platform::ClassInfo& VQMediaTrackCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTrackCell>("VQMediaTrackCell", VQMediaObjectCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTrackCell);

VQMediaTrackCell::VQMediaTrackCell(std::string reuseIdentifier) : VQMediaObjectCell(std::move(reuseIdentifier))
{
    detailsView()->setDisplayArtworkImage(true);
    _delete = platform::make<platform::Button>();
    _delete->setTitle(platform::LocalizedStrings::main().localizedString("Delete"), platform::ControlState::normal);
    _delete->setTitleColor(platform::Color::whiteColor(), platform::ControlState::normal);
    _delete->setBackgroundColor(platform::Color::rgb(0.92, 0.23, 0.19));
    _delete->setHidden(true);
    _delete->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        auto& cell = static_cast<VQMediaTrackCell&>(target);
        // The action is copied before the call, so it may replace or clear the cell's own action
        // while it runs. An empty one is skipped.
        if (const std::function<void(VQMediaTrackCell&)> action = cell._deleteAction) action(cell);
    }, platform::ControlEvent::touchUpInside);
    addSubview(_delete);
}

const KWTrack* VQMediaTrackCell::track() const
{
    return dynamic_cast<const KWTrack*>(mediaObject().get());
}

void VQMediaTrackCell::setMediaObject(Ref<platform::Object> track)
{
    VQMediaObjectCell::setMediaObject(std::move(track));
    updateDetailsView();
}

void VQMediaTrackCell::updateDetailsView()
{
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    const KWTrack* shown = track();
    if (!shown) {
        // A reused row must not keep the last track's texts and picture.
        details->clearTexts();
        details->setArtworkImage(nullptr);
        details->setNeedsDisplay();
        return;
    }
    details->setTitle(shown->name());
    details->setArtist(shown->artist());
    details->setArtworkImage(platform::dynamicRefCast<platform::Image>(shown->smallArtworkImage()));
    details->setDuration(durationText(Value(static_cast<double>(shown->duration()))));
    details->setBpm(bpmText(songValue(*shown, "bpm")));
    showKey(songValue(*shown, "key"));
    details->setExplicitContent(songValue(*shown, "explicitContent").toBool());
    setEnabled(shown->isAvailable());
    details->setEnabled(shown->isAvailable());
    details->setNeedsDisplay();
}

bool VQMediaTrackCell::holdsTrack(const KWTrack& notified) const
{
    const KWTrack* shown = track();
    const Ref<platform::Object> song = shown ? shown->mediaObject() : nullptr;
    return song && notified.isMediaObjectEqualTo(song.get());
}

void VQMediaTrackCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    const KWTrack* shown = track();
    // A notification without an object concerns every row; one with an object refreshes the row
    // only if the shown track has that song.
    if (!notification.object || (shown && shown->isMediaObjectEqualTo(notification.object.get()))) updateDetailsView();
}

void VQMediaTrackCell::setShowsDeleteButton(bool shows)
{
    _delete->setHidden(!shows);
    contextMenuButton()->setHidden(shows);
    setNeedsLayout();
}

void VQMediaTrackCell::layoutSubviews()
{
    VQMediaObjectCell::layoutSubviews();
    const platform::Rect box = bounds();
    _delete->setFrame({box.width - kDeleteButtonWidth, 0.0, kDeleteButtonWidth, box.height});
    if (!showsDeleteButton()) return;
    contextMenuButton()->setHidden(true);
    // The details end where the Delete button begins, so that it covers none of them.
    const Ref<VQMediaObjectDetailsView> details = detailsView();
    platform::Rect place = details->frame();
    // The button lies in the cell and the details are measured against the content view, so the
    // button's left edge is converted before the two are compared.
    const double end = convertRectToView(_delete->frame(), contentView().get()).x;
    if (place.maxX() > end) {
        // With the button's edge at 248, details from 60 to 310 shrink to 188 wide; details that
        // begin past the edge get 0 instead of a negative width.
        place.width = std::max(0.0, end - place.x);
        details->setFrame(place);
    }
}
