/*
 * Builds and lays out a table row for one history track, and keeps its picture current while the
 * track is shown. Title and artist are copied once when a track is set, whereas the artwork is
 * observed and redrawn when it changes. Taps on the context-menu button go to the table's
 * delegate, so the table and delegate must be set before the button has any effect.
 */
#include "Classes/iOS/screens/DJTHistoryTrackCell.h"

#include "Classes/iOS/screens/DJTPanelLook.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <algorithm>

const platform::ClassInfo& DJTHistoryTrackCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTHistoryTrackCell>("DJTHistoryTrackCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTHistoryTrackCell);

DJTHistoryTrackCell::DJTHistoryTrackCell() : platform::TableViewCell(kReuseIdentifier)
{
    setBackgroundColor(platform::Color::whiteColor());
    _artworkView = platform::make<platform::ImageView>();
    _artworkView->setBackgroundColor(platform::Color::white(0.9));
    _titleLabel = platform::make<platform::Label>();
    _titleLabel->setFont(platform::Font::boldSystemFont(15.0));
    _titleLabel->setTextColor(platform::Color::white(0.1));
    _artistLabel = platform::make<platform::Label>();
    _artistLabel->setFont(platform::Font::systemFont(13.0));
    _artistLabel->setTextColor(platform::Color::hsb(0.6111111111111112, 0.1, 0.5));
    _contextMenuButton = platform::make<platform::Button>();
    _contextMenuButton->setTitle(std::string("\u2022\u2022\u2022"), platform::ControlState::normal);
    _contextMenuButton->setTitleColor(platform::Color::white(0.55), platform::ControlState::normal);
    _contextMenuButton->setTitleColor(platform::Color::white(0.8), platform::ControlState::highlighted);
    _contextMenuButton->addTarget(*this, &DJTHistoryTrackCell::a_contextMenuButtonTapped, platform::ControlEvent::touchUpInside);
    for (const platform::Ref<platform::View>& part :
         std::vector<platform::Ref<platform::View>>{_artworkView, _titleLabel, _artistLabel, _contextMenuButton})
        addSubview(part);
}

// The delegate is held as a raw pointer, so the caller must replace it before it is destroyed; the
// table is held weakly and checked on each tap.
void DJTHistoryTrackCell::setTableView(platform::TableView* table, platform::TableViewDelegate* delegate)
{
    _tableView = platform::Weak<platform::TableView>(table);
    _delegate = delegate;
}

void DJTHistoryTrackCell::a_contextMenuButtonTapped(platform::Control& /*sender*/)
{
    const platform::Ref<platform::TableView> table = _tableView.lock();
    // The cell's frame is in its superview's coordinates, so the point lookup below is valid only
    // while the table is the direct parent.
    if (!table || !_delegate || superview().get() != table.get()) return;
    const platform::Rect box = frame();
    // The row is looked up from the cell's centre at tap time, not stored, so it stays right after
    // rows are inserted or removed above.
    if (const auto row = table->indexPathForRowAtPoint({box.midX(), box.midY()})) _delegate->accessoryButtonTappedForRowWithIndexPath(*table, *row);
}

DJTHistoryTrackCell::~DJTHistoryTrackCell() = default;

void DJTHistoryTrackCell::setTrack(platform::Ref<QBTrack> track)
{
    if (track == _track) return;
    // Ends the old track's observation before the switch, so its changes no longer redraw this
    // cell.
    _artwork.reset();
    _track = std::move(track);
    _titleLabel->setText(_track ? _track->name() : std::string());
    _artistLabel->setText(_track ? _track->artist() : std::string());
    setNeedsLayout();
    if (_track)
        _artwork = _track->observe("smallArtworkImage", platform::Observe::none, [this](const platform::Change&) { showArtwork(); });
    // Shows the artwork the track already has, or the default for a null track, without waiting
    // for a change.
    showArtwork();
}

void DJTHistoryTrackCell::showArtwork()
{
    const platform::Ref<platform::Object> artwork = _track ? _track->smallArtworkImage() : nullptr;
    if (const auto image = platform::dynamicRefCast<platform::Image>(artwork)) _artworkView->setImage(image);
    else _artworkView->setImage(DJTPanelLook::defaultArtwork());
}

void DJTHistoryTrackCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    // Empties the labels, restores the default artwork and stops observing, so a recycled cell
    // shows nothing of its former track.
    setTrack(nullptr);
}

void DJTHistoryTrackCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    // A row 56 high gives a 44-point square, so the text starts at x = 62.
    const double side = box.height - 12.0;
    _artworkView->setFrame({8.0, 6.0, side, side});
    const double x = 8.0 + side + 10.0;
    _contextMenuButton->setFrame({box.width - 44.0, 0.0, 44.0, box.height});
    // Clamped at zero for narrow cells; a 320-wide cell leaves 320 - 62 - 44 = 214.
    const double width = std::max(0.0, box.width - x - 44.0);
    // Without an artist the title stands alone in the middle.
    if (_artistLabel->text().empty()) _titleLabel->setFrame({x, 0.0, width, box.height});
    else _titleLabel->setFrame({x, 8.0, width, box.height / 2.0 - 6.0});
    _artistLabel->setFrame({x, box.height / 2.0, width, box.height / 2.0 - 8.0});
}
