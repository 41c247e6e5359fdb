/*
 * Shows a library row through a details view that lies over a painted ground, with an image to its
 * left when there is one. The details view is made on first use, and selection, highlight and
 * editing are passed on to it. drawRect paints the fill and lines at the back, while
 * layoutSubviews places the image, the details view and the selected background. An animated
 * selection fades out a snapshot of the old look above the details view, which already has the new
 * one.
 */
#include "Pellucor/look/VQMediaTableViewCell.h"

#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewSnapshot.h"

#include <algorithm>

using platform::Color;
using platform::Rect;
using platform::Ref;

const platform::ClassInfo& VQMediaTableViewCell::staticClassInfo()
{
    using C = VQMediaTableViewCell;
    static const auto info = platform::ClassInfo::describe<C>("VQMediaTableViewCell", VQMediaThemeableTableViewCell::staticClassInfo())
                                 .property("drawSpacer", &C::drawSpacer, &C::setDrawSpacer)
                                 .property("drawsAlternateSpacer", &C::drawsAlternateSpacer, &C::setDrawsAlternateSpacer)
                                 .property("spacerColor", &C::spacerColor, &C::setSpacerColor)
                                 .property("alternateSpacerColor", &C::alternateSpacerColor, &C::setAlternateSpacerColor)
                                 .property("insetColor", &C::insetColor, &C::setInsetColor)
                                 .property("backgroundFillColor", &C::backgroundFillColor, &C::setBackgroundFillColor)
                                 .property("imageInset", &C::imageInset, &C::setImageInset)
                                 .readOnly("selectedBackgroundView", &C::selectedBackgroundView);
    return info;
}

QB_REGISTER_CLASS(VQMediaTableViewCell);

VQMediaTableViewCell::VQMediaTableViewCell(std::string reuseIdentifier) : VQMediaThemeableTableViewCell(std::move(reuseIdentifier))
{
    // The content view stays clear so that the painted fill and the selected background show
    // through around the details.
    contentView()->setBackgroundColor(Color::clearColor());
    contentView()->setOpaque(false);
    setBackgroundColor(Color::clearColor());
    setDrawsContent(true);
    // Selection ground, spacer line and title come from this cell's own parts, so the platform's
    // versions are turned off.
    setSelectionStyle(platform::CellSelectionStyle::none);
    setShowsSeparator(false);
    textLabel()->setHidden(true);
    _selectedBackground = platform::make<platform::View>();
    _selectedBackground->setBackgroundColor(Color::rgb(0.318, 0.545, 0.984));
    _selectedBackground->setHidden(true);
    // Below the content view but above the cell's own drawing, so a selected row covers the fill
    // and keeps its text visible.
    insertSubviewBelow(_selectedBackground, *contentView());
}

const Ref<VQMediaDetailsView>& VQMediaTableViewCell::detailsView()
{
    // The first call makes the view and adds it to the content view; later calls return the same
    // one.
    if (!_detailsView) {
        _detailsView = makeDetailsView();
        contentView()->addSubview(_detailsView);
    }
    return _detailsView;
}

Ref<VQMediaDetailsView> VQMediaTableViewCell::makeDetailsView()
{
    auto view = platform::make<VQMediaDetailsView>(contentView()->bounds());
    // A change of size draws the text anew instead of stretching what was drawn before.
    view->setContentMode(platform::ContentMode::redraw);
    view->setOpaque(false);
    view->setEnabled(true);
    return view;
}

void VQMediaTableViewCell::setThemeStylePrefix(const std::string& prefix)
{
    // A prefix of "Album" gives "AlbumTableCellViewStyles" for the cell and
    // "AlbumTableCellDetailsViewStyles" for its details view.
    setThemeStyleName(platform::Value(prefix + "TableCellViewStyles"));
    detailsView()->setThemeStyleName(platform::Value(prefix + "TableCellDetailsViewStyles"));
}

void VQMediaTableViewCell::setDrawSpacer(bool draw)
{
    willChangeValueForKey(platform::Key("drawSpacer"));
    _drawSpacer = draw;
    didChangeValueForKey(platform::Key("drawSpacer"));
    setNeedsDisplay();
    // The selected background is one point shorter while the spacer is on, so its frame has to be
    // worked out again.
    setNeedsLayout();
}

void VQMediaTableViewCell::setDrawsAlternateSpacer(bool draws)
{
    willChangeValueForKey(platform::Key("drawsAlternateSpacer"));
    _drawsAlternateSpacer = draws;
    didChangeValueForKey(platform::Key("drawsAlternateSpacer"));
    // Only the line's colour depends on this flag, so a redraw is enough and no layout is asked
    // for.
    setNeedsDisplay();
}

void VQMediaTableViewCell::setBackgroundFillColor(Ref<Color> color)
{
    willChangeValueForKey(platform::Key("backgroundFillColor"));
    _backgroundFillColor = std::move(color);
    didChangeValueForKey(platform::Key("backgroundFillColor"));
    setNeedsDisplay();
}

void VQMediaTableViewCell::showSelectedBackground()
{
    // Either state keeps the ground visible, so ending a highlight on a selected row does not hide
    // it.
    _selectedBackground->setHidden(!isSelected() && !isHighlighted());
}

void VQMediaTableViewCell::setHighlightedPlainly(bool highlighted)
{
    // Comes first because showSelectedBackground reads the highlight state back from the cell.
    platform::TableViewCell::setHighlighted(highlighted);
    showSelectedBackground();
    detailsView()->setHighlighted(highlighted);
}

void VQMediaTableViewCell::setHighlighted(bool highlighted)
{
    setHighlightedPlainly(highlighted);
}

Ref<platform::Image> VQMediaTableViewCell::snapshotOfDetailsView()
{
    return platform::snapshotOfView(*detailsView(), false, platform::Screen::mainScale());
}

Ref<platform::ImageView> VQMediaTableViewCell::overlay(const Ref<platform::Image>& image, const platform::View& below)
{
    auto view = platform::make<platform::ImageView>(image);
    // The same frame as the details view, so the picture covers it exactly when the fade starts.
    view->setFrame(detailsView()->frame());
    contentView()->insertSubviewAbove(view, below);
    return view;
}

void VQMediaTableViewCell::setSelected(bool selected, bool animated)
{
    const Ref<VQMediaDetailsView>& details = detailsView();
    Ref<platform::Image> before;
    if (animated) {
        // The snapshot has to be taken before the selection changes, or it would show the new
        // look. Shadow and background are switched off first, so neither the picture nor the view
        // beneath has them during the fade; the completion turns them on again.
        details->setDrawTextShadow(false);
        details->setDrawBackground(false);
        before = snapshotOfDetailsView();
    }
    platform::TableViewCell::setSelected(selected, animated);
    showSelectedBackground();
    // Takes effect at once; in an animated change the snapshot hides it and uncovers it as it
    // fades.
    details->setSelected(selected);
    if (!animated) return;
    // A new selection during a running fade drops the earlier picture, so two never lie over the
    // text together.
    if (_animationView1) _animationView1->removeFromSuperview();
    _animationView1 = overlay(before, *details);
    const Ref<platform::ImageView> fading = _animationView1;
    // The completion holds the picture weakly: the fade's animation lives on the picture's layer,
    // and a strong hold would keep both alive when the fade never finishes.
    platform::View::animate(kSelectionFadeDuration, [fading] { fading->setAlpha(0); },
                            [weak = platform::Weak<VQMediaTableViewCell>(this),
                             weakFading = platform::Weak<platform::ImageView>(fading)](bool) {
                                // The picture and the cell may each be gone by now. A picture that
                                // is left is removed even without its cell.
                                const Ref<platform::ImageView> fading = weakFading.lock();
                                if (fading) fading->removeFromSuperview();
                                const Ref<VQMediaTableViewCell> cell = weak.lock();
                                if (!cell) return;
                                // A later selection may have put its own picture into the field,
                                // and that one must stay.
                                if (cell->_animationView1 == fading) cell->_animationView1 = nullptr;
                                cell->detailsView()->setDrawTextShadow(true);
                                cell->detailsView()->setDrawBackground(true);
                                cell->detailsView()->setNeedsDisplay();
                            });
}

void VQMediaTableViewCell::willTransitionToState(platform::CellStateMask state)
{
    _editTransitionInProgress = true;
    VQMediaThemeableTableViewCell::willTransitionToState(state);
    // The state is a mask; the edit control's bit is kept because layoutSubviews narrows the
    // details view by it.
    _showingEditControl = platform::hasState(state, platform::CellStateMask::showingEditControl);
    const Ref<VQMediaDetailsView>& details = detailsView();
    details->setEditing(_showingEditControl);
    // While the row's width changes, the drawn text stays at its size against the left edge.
    // didTransitionToState brings the redraw mode back.
    details->setContentMode(platform::ContentMode::left);
    details->setNeedsDisplay();
}

void VQMediaTableViewCell::didTransitionToState(platform::CellStateMask state)
{
    VQMediaThemeableTableViewCell::didTransitionToState(state);
    _editTransitionInProgress = false;
    const Ref<VQMediaDetailsView>& details = detailsView();
    // Ends the left-aligned mode of the transition, and the redraw below fits the text to the
    // final width.
    details->setContentMode(platform::ContentMode::redraw);
    details->setNeedsDisplay();
}

std::string VQMediaTableViewCell::accessibilityLabel() const
{
    const std::optional<std::string>& title = detailsView()->title();
    // A row without a title gives an empty string.
    return title ? *title : std::string();
}

void VQMediaTableViewCell::drawRect(platform::GraphicsContext& context, const Rect& rect)
{
    // Painted from back to front: a fill drawn after the lines would cover them.
    if (_backgroundFillColor) {
        context.setFillColor(*_backgroundFillColor);
        context.fillRect(rect);
    }
    const double width = frame().width;
    if (_insetColor) {
        context.setFillColor(*_insetColor);
        context.fillRect({0, 0, width, 1});
    }
    // The alternate colour only replaces the normal one, so without `_spacerColor` no spacer
    // appears, whatever the alternate is. In a row 320 wide the line starts at x 8 and is 312
    // long.
    if (_drawSpacer && _spacerColor) {
        context.setFillColor(_drawsAlternateSpacer && _alternateSpacerColor ? *_alternateSpacerColor : *_spacerColor);
        context.fillRect({8, bounds().height - 1, width - 8, 1});
    }
}

void VQMediaTableViewCell::layoutSubviews()
{
    VQMediaThemeableTableViewCell::layoutSubviews();
    const double x = _indentationLevel * 5.0;
    const Ref<platform::ImageView> image = imageView();
    // An image that is set but empty counts as none, so the details start at the plain margin.
    const bool hasImage = image->image() && !image->image()->isEmpty();
    // Each indentation level adds 5 points: at level 2 the details of a row without an image start
    // at 18.
    double left = x + 8;
    if (hasImage) {
        Rect place = image->frame();
        // Only x is changed; the size and y stay as the base layout left them. At level 0, an
        // inset of 4 and an image 40 wide make the details start at 44.
        place.x = x + _imageInset;
        image->setFrame(place);
        left = place.maxX();
    }
    const Rect content = contentView()->bounds();
    double width = content.width - left;
    // In content 320 wide at level 0 without an image, 312 points remain and the right margin of
    // 16 leaves 296. While the edit control shows, 12 is taken instead, with or without an image;
    // otherwise a row with an image gives up nothing.
    if (isEditing() && editingStyle() != platform::CellEditingStyle::none && _showingEditControl) width -= 12;
    else if (!hasImage) width -= 16;
    // One point at the bottom stays free for the spacer, drawn or not. The lower limit of 0 keeps
    // very small content from giving a negative size, and fitDetailsFrame has the last word on the
    // frame.
    detailsView()->setFrame(fitDetailsFrame({left, content.y, std::max(0.0, width), std::max(0.0, content.height - 1)}));
    Rect ground = bounds();
    // Stops short of the spacer so that the line stays visible on a selected row: a height of 44
    // becomes 43.
    if (_drawSpacer) ground.height = std::max(0.0, ground.height - 1);
    _selectedBackground->setFrame(ground);
}
