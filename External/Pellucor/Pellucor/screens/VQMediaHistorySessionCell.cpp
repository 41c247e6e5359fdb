/*
 * Fills a table row with a session's name and lays a Delete button over the row's right end.
 * setSession starts observing the session's "name", and both it and a reported change go through
 * showName, which also asks for a new layout. layoutSubviews then places the button and, while the
 * button is shown, shortens the label to make room. Colours come from applyLook, which runs at
 * construction and after a selection change.
 */
#include "Pellucor/screens/VQMediaHistorySessionCell.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/VQMediaHistorySession.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

#include <algorithm>

using platform::Ref;

const platform::ClassInfo& VQMediaHistorySessionCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaHistorySessionCell>("VQMediaHistorySessionCell", VQMediaThemeableTableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaHistorySessionCell);

VQMediaHistorySessionCell::VQMediaHistorySessionCell() : VQMediaThemeableTableViewCell(kReuseIdentifier)
{
    textLabel()->setFont(platform::Font::systemFont(16.0));
    applyLook();
    _delete = platform::make<platform::Button>();
    _delete->setTitle(platform::LocalizedStrings::main().localizedString("Delete"), platform::ControlState::normal);
    _delete->setTitleColor(platform::Color::whiteColor(), platform::ControlState::normal);
    _delete->setBackgroundColor(platform::Color::rgb(0.92, 0.23, 0.19));
    _delete->setHidden(true);
    // The handler gets the cell as its target and captures nothing. The action is copied before
    // the call, so an action that replaces or clears _deleteAction does not destroy the function
    // that is still running.
    _delete->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        auto& cell = static_cast<VQMediaHistorySessionCell&>(target);
        if (const std::function<void(VQMediaHistorySessionCell&)> action = cell._deleteAction) action(cell);
    }, platform::ControlEvent::touchUpInside);
    addSubview(_delete);
}

void VQMediaHistorySessionCell::applyLook()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return;
    // On the grey of a chosen row the name stays dark in either look.
    if (isSelected()) textLabel()->setTextColor(platform::Color::white(0.1));
    else if (theme->primaryTextColor()) textLabel()->setTextColor(theme->primaryTextColor());
    if (theme->viewBackgroundColor()) setBackgroundColor(theme->viewBackgroundColor());
}

void VQMediaHistorySessionCell::setSelected(bool selected, bool animated)
{
    VQMediaThemeableTableViewCell::setSelected(selected, animated);
    applyLook();
}

void VQMediaHistorySessionCell::setSession(Ref<platform::Object> session)
{
    // The old observation ends first, so a rename of the former session no longer reaches this
    // row. With a null session no new one starts and the name becomes empty.
    _nameObservation.reset();
    _session = std::move(session);
    if (_session)
        _nameObservation = _session->observe("name", platform::Observe::newValue,
                                             [weak = platform::Weak<VQMediaHistorySessionCell>(this)](const platform::Change&) {
                                                 if (const Ref<VQMediaHistorySessionCell> cell = weak.lock()) cell->showName();
                                             });
    showName();
}

void VQMediaHistorySessionCell::showName()
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    textLabel()->setText(session ? session->name() : std::string());
    setNeedsLayout();
}

void VQMediaHistorySessionCell::setShowsDeleteButton(bool shows)
{
    _delete->setHidden(!shows);
    setNeedsLayout();
}

void VQMediaHistorySessionCell::prepareForReuse()
{
    // Reuse drops the session with its observation and sets the row back to -1, the value of a
    // cell without a row. The delete action and the button's visibility are not touched here, so
    // they carry over unless set again.
    VQMediaThemeableTableViewCell::prepareForReuse();
    setSession(nullptr);
    _row = -1;
}

void VQMediaHistorySessionCell::layoutSubviews()
{
    VQMediaThemeableTableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    _delete->setFrame({box.width - kDeleteButtonWidth, 0.0, kDeleteButtonWidth, box.height});
    const Ref<platform::View> holder = textLabel()->superview();
    if (_delete->isHidden() || !holder) return;
    // The name ends where the Delete button begins.
    platform::Rect place = textLabel()->frame();
    // The button's frame is in the cell's coordinates and the label's in its superview's, so the
    // edge is converted before the two are compared. If both share an origin and the cell is 320
    // wide, the button starts at 248, and a label at x 16 with width 300 is cut to 232.
    const double end = convertRectToView(_delete->frame(), holder.get()).x;
    if (place.maxX() > end) {
        place.width = std::max(0.0, end - place.x);
        textLabel()->setFrame(place);
    }
}
