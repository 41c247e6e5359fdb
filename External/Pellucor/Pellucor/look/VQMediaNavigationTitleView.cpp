/*
 * Stacks a title and an optional info line in a navigation bar. Both labels are made on first
 * request, but only the title becomes a subview at once; the info label joins and leaves the view
 * in layoutSubviews, according to whether there is an info text. The setters update the label and
 * lay out immediately, so position and font follow each change of text.
 */
#include "Pellucor/look/VQMediaNavigationTitleView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Window.h"

#include <algorithm>

using platform::Rect;
using platform::Ref;
using platform::Size;

namespace {
const platform::Key kNavigationTitleLabel{"titleLabel"};
const platform::Key kNavigationInfoLabel{"infoLabel"};

/// The headline font: bold, 17 points (16 where the bar is low).
Ref<platform::Font> headlineFont(bool compact)
{
    return platform::Font::boldSystemFont(compact ? 16 : 17);
}
}  // namespace

const platform::ClassInfo& VQMediaNavigationTitleView::staticClassInfo()
{
    // Both labels are exposed read-only, for lookup by key. Reading one goes through its getter
    // and so creates the label if need be.
    static const auto info =
        platform::ClassInfo::describe<VQMediaNavigationTitleView>("VQMediaNavigationTitleView", VQMediaThemeableView::staticClassInfo())
            .property(kNavigationTitleLabel, platform::ValueKind::object,
                      [](Object& view) { return platform::Value(static_cast<VQMediaNavigationTitleView&>(view).titleLabel()); })
            .property(kNavigationInfoLabel, platform::ValueKind::object,
                      [](Object& view) { return platform::Value(static_cast<VQMediaNavigationTitleView&>(view).infoLabel()); });
    return info;
}

QB_REGISTER_CLASS(VQMediaNavigationTitleView);

VQMediaNavigationTitleView::VQMediaNavigationTitleView(Rect frame)
{
    setFrame(frame);
}

// The label getters are const yet may have to add a subview on first use, which needs a mutable
// view.
VQMediaNavigationTitleView& VQMediaNavigationTitleView::self() const
{
    return const_cast<VQMediaNavigationTitleView&>(*this);
}

Ref<VQMediaNavigationTitleLabel> VQMediaNavigationTitleView::titleLabel() const
{
    if (!_titleLabel) {
        _titleLabel = platform::make<VQMediaNavigationTitleLabel>();
        _titleLabel->setTextAlignment(platform::TextAlignment::center);
        _titleLabel->setBackgroundColor(platform::Color::clearColor());
        _titleLabel->setOpaque(false);
        self().addSubview(_titleLabel);
    }
    return _titleLabel;
}

Ref<VQMediaThemeableLabel> VQMediaNavigationTitleView::infoLabel() const
{
    // Unlike the title, this label is not added to the view here; that waits for a layout with an
    // info text.
    if (!_infoLabel) {
        _infoLabel = platform::make<VQMediaThemeableLabel>();
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        // The font is chosen once, when the label is made; without a theme the system font of the
        // same size stands in.
        _infoLabel->setFont(theme ? theme->defaultFontWithSize(11) : platform::Font::systemFont(11));
        _infoLabel->setTextAlignment(platform::TextAlignment::center);
        _infoLabel->setBackgroundColor(platform::Color::clearColor());
        _infoLabel->setOpaque(false);
    }
    return _infoLabel;
}

void VQMediaNavigationTitleView::setTitle(std::string title)
{
    willChangeValueForKey(kTitle);
    _title = std::move(title);
    didChangeValueForKey(kTitle);
    titleLabel()->setText(_title);
    layoutSubviews();
}

void VQMediaNavigationTitleView::setInfo(std::optional<std::string> info)
{
    willChangeValueForKey(kInfo);
    _info = std::move(info);
    didChangeValueForKey(kInfo);
    // Without an info the label's text is emptied, so that sizeThatFits no longer counts the width
    // of the former line.
    infoLabel()->setText(_info.value_or(""));
    layoutSubviews();
}

// Asks for the width of the wider line and hands the offered height back unchanged. It may create
// both labels.
Size VQMediaNavigationTitleView::sizeThatFits(Size size) const
{
    const double width = std::max(titleLabel()->sizeThatFits(size).width, infoLabel()->sizeThatFits(size).width);
    return {width, size.height};
}

void VQMediaNavigationTitleView::layoutSubviews()
{
    const Rect area = bounds();
    bool phoneLandscape = false;
    if (platform::DeviceProfile::current().isPhone()) {
        const Ref<platform::Window> shown = window();
        // Orientation is judged by the window's shape; before the view is in a window its own
        // bounds serve instead.
        const Rect screen = shown ? shown->bounds() : area;
        phoneLandscape = screen.width > screen.height;
    }
    // The smaller title font is used only where a low bar must also hold the info line.
    const bool compact = phoneLandscape && _info.has_value();
    const double spacing = phoneLandscape ? 8 : 6;

    const Ref<VQMediaNavigationTitleLabel> title = titleLabel();
    title->setFont(headlineFont(compact));
    title->sizeToFit();
    const double titleHeight = title->frame().height;
    // Centres the title on its own: in a bar 44 high, a title 21 high starts at 11.5 before the
    // rounding to whole points.
    const Rect centred = Rect{title->frame().x, (area.height - titleHeight) / 2, area.width, titleHeight}.integral();
    title->setFrame(centred);

    const Ref<VQMediaThemeableLabel> line = infoLabel();
    // Tests for presence, not for content: an empty info string still shows its line and raises
    // the title.
    if (_info) {
        line->sizeToFit();
        const double lineHeight = line->frame().height;
        line->setFrame(Rect{line->frame().x, area.maxY() - lineHeight - spacing, area.width, lineHeight}.integral());
        // Added only if it is not already here, so repeated layouts do not add it again.
        if (line->superview().get() != this) addSubview(line);
        Rect raised = centred;
        // Moves the title 7 points up from its centred place to make room for the line below.
        raised.y -= 7;
        title->setFrame(raised);
    } else if (line->superview().get() == this) {
        // The info has gone while its label is still in the view: the title returns to the centre
        // and the label is taken out, though kept for later use.
        title->setFrame(centred);
        line->removeFromSuperview();
    }
}
