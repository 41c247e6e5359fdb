/*
 * Builds one table row from stacked subviews, with the selection background at the back. Setters
 * store a value, then either mark the layout stale for layoutSubviews or call showBackground,
 * which derives the highlight from the selection style and the selected and highlighted flags. The
 * accessory marks are drawn in code once and shared by the cells. When the table's editing
 * controls change, transitionToState runs the will and did hooks around the caller's move of the
 * content.
 */
#include "Platform/UI/TableViewCell.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"

#include <algorithm>

namespace platform {

namespace {

// The accessories, drawn here at scale 2 in the system's blue and grey.
Ref<Image> drawnAccessory(CellAccessory accessory)
{
    // 28 pixels at scale 2 make a 14 point image, the size layoutSubviews gives these marks. After
    // the flip below, a point at y 7.5 lands 28 - 15 = 13 pixels up from the bottom.
    auto context = GraphicsContext::makeBitmap(28, 28);
    context->translate(0, 28);
    context->scale(2, -2);   // points, y downwards
    Path path;
    if (accessory == CellAccessory::checkmark) {
        context->setStrokeColor(*Color::rgb(0.0, 0.48, 1.0));
        path.moveTo({2.5, 7.5});
        path.lineTo({5.5, 10.5});
        path.lineTo({11.5, 3.5});
    } else {
        context->setStrokeColor(*Color::white(0.78));
        path.moveTo({5, 2.5});
        path.lineTo({9.5, 7});
        path.lineTo({5, 11.5});
    }
    context->setLineWidth(2.0);
    context->setRoundLineCaps(true);
    context->strokePath(path);
    return context->makeImage(2.0);
}

const Ref<Image>& checkmark()
{
    static const Ref<Image> image = drawnAccessory(CellAccessory::checkmark);
    return image;
}

const Ref<Image>& chevron()
{
    static const Ref<Image> image = drawnAccessory(CellAccessory::disclosureIndicator);
    return image;
}

// The detail button: a blue ring around an "i", 22 points, at scale 2.
const Ref<Image>& detailButton()
{
    static const Ref<Image> image = [] {
        auto context = GraphicsContext::makeBitmap(44, 44);
        context->translate(0, 44);
        context->scale(2, -2);
        context->setStrokeColor(*Color::rgb(0.0, 0.48, 1.0));
        context->setFillColor(*Color::rgb(0.0, 0.48, 1.0));
        context->setLineWidth(1.2);
        Path ring;
        ring.addEllipse({1.5, 1.5, 19, 19});
        context->strokePath(ring);
        Path dot;
        dot.addEllipse({10.0, 5.6, 2.0, 2.0});
        context->fillPath(dot);
        Path stem;
        stem.moveTo({11.0, 9.5});
        stem.lineTo({11.0, 16.0});
        context->setLineWidth(1.8);
        context->strokePath(stem);
        return context->makeImage(2.0);
    }();
    return image;
}

}  // namespace

const ClassInfo& TableViewCell::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableViewCell>("TableViewCell", View::staticClassInfo())
                                 .property(kAccessoryType, &TableViewCell::accessoryType, &TableViewCell::setAccessoryType)
                                 .readOnly(kSelected, &TableViewCell::isSelected);
    return info;
}

QB_REGISTER_CLASS(TableViewCell);

TableViewCell::TableViewCell(std::string reuseIdentifier) : TableViewCell(CellStyle::defaultStyle, std::move(reuseIdentifier)) {}

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : _reuseIdentifier(std::move(reuseIdentifier)), _style(style)
{
    setBackgroundColor(Color::whiteColor());
    // Has to come before anything that reaches showBackground or layoutSubviews, as both use
    // _selectionView without a null check. The labels do not exist yet here, which is why
    // showBackground tests them.
    setSelectedBackgroundView(nullptr);
    _imageView = make<ImageView>();
    _imageView->setContentMode(ContentMode::center);
    _textLabel = make<Label>();
    _contentView = make<View>();
    _contentView->setOpaque(false);
    if (style != CellStyle::defaultStyle) {
        _detailTextLabel = make<Label>();
        _detailTextLabel->setTextColor(Color::white(0.5));
        if (style == CellStyle::subtitle) {
            _textLabel->setFont(Font::boldSystemFont(16.0));
            _detailTextLabel->setFont(Font::systemFont(12.0));
        } else {
            _detailTextLabel->setTextAlignment(TextAlignment::right);
        }
    }
    _accessoryView = make<ImageView>();
    _accessoryView->setContentMode(ContentMode::center);
    _separator = make<View>();
    _separator->setBackgroundColor(Color::white(0.8));
    addSubview(_contentView);
    addSubview(_imageView);
    addSubview(_textLabel);
    if (_detailTextLabel) addSubview(_detailTextLabel);
    addSubview(_accessoryView);
    addSubview(_separator);
}

void TableViewCell::setAccessoryType(CellAccessory accessory)
{
    const ChangeNotice notice(*this, kAccessoryType);
    _accessory = accessory;
    _accessoryView->setImage(accessory == CellAccessory::checkmark ? checkmark()
                             : accessory == CellAccessory::detailDisclosureButton ? detailButton()
                             : accessory == CellAccessory::none ? nullptr
                                                                : chevron());
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(Ref<View> view)
{
    if (_customAccessory == view) return;
    if (_customAccessory) _customAccessory->removeFromSuperview();
    _customAccessory = std::move(view);
    if (_customAccessory) addSubview(_customAccessory);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(CellSelectionStyle style)
{
    _selectionStyle = style;
    showBackground();
}

void TableViewCell::setSelected(bool selected, bool)
{
    {
        // The inner block ends the notice's life before showBackground runs, so it spans only the
        // change of the flag.
        const ChangeNotice notice(*this, kSelected);
        _selected = selected;
    }
    showBackground();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    showBackground();
}

void TableViewCell::setSelectedBackgroundView(Ref<View> view)
{
    if (!view) {
        view = make<View>();
        view->setBackgroundColor(Color::white(0.85));
    }
    // The new view goes in just below the old one before that leaves, which keeps its place in the
    // stack. Only the constructor's call finds no old view and inserts at index 0.
    if (_selectionView) {
        insertSubviewBelow(view, *_selectionView);
        _selectionView->removeFromSuperview();
    } else {
        insertSubview(view, 0);
    }
    _selectionView = std::move(view);
    showBackground();
    setNeedsLayout();
}

void TableViewCell::showBackground()
{
    // Either flag is enough, so a selected row keeps its background when the press ends; the style
    // none overrules both.
    const bool shown = _selectionStyle != CellSelectionStyle::none && (_selected || _highlighted);
    _selectionView->setHidden(!shown);
    if (_textLabel) _textLabel->setHighlighted(shown);
    if (_detailTextLabel) _detailTextLabel->setHighlighted(shown);
}

void TableViewCell::prepareForReuse()
{
    // Both are virtual, so a subclass's overrides run too. Texts, image and accessory stay as the
    // last row left them and must be set again by whoever fills the cell.
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::transitionToState(bool editing, CellEditingStyle style, CellStateMask state, const std::function<void()>& moveContent)
{
    _editing = editing;
    _editingStyle = style;
    // Compared before the hook, because the base willTransitionToState overwrites _state; an
    // override that skips the base leaves the old value, and the same state counts as a change
    // next time. moveContent runs even without a change.
    const bool changes = state != _state;
    if (changes) willTransitionToState(state);
    if (moveContent) moveContent();
    if (!changes) return;
    // Settles pending layout so that didTransitionToState finds the subviews in their new frames.
    layoutIfNeeded();
    didTransitionToState(state);
}

void TableViewCell::willTransitionToState(CellStateMask state)
{
    _state = state;
    setNeedsLayout();
}

void TableViewCell::didTransitionToState(CellStateMask) {}

bool TableViewCell::isOnDetailButton(Point point) const
{
    // The button ends 15 points from the edge and is 22 wide, with 11 more on its left as margin.
    // In a row 320 wide, x from 272 up counts, while the button is drawn from 283 to 305. The
    // height is not checked.
    return _accessory == CellAccessory::detailDisclosureButton && !_customAccessory && point.x >= bounds().maxX() - 15.0 - 22.0 - 11.0;
}

bool TableViewCell::showsSeparator() const { return !_separator->isHidden(); }

void TableViewCell::setShowsSeparator(bool shows) { _separator->setHidden(!shows); }

void TableViewCell::layoutSubviews()
{
    const Rect box = bounds();
    _selectionView->setFrame(box);
    // x and right close in on the space left for text, each item shown taking its width plus a
    // gap. At 320 wide with a 30 point image and a chevron, x goes from 15 to 60, right from 305
    // to 281, and the text gets 221.
    double x = 15.0;
    const Ref<Image> image = _imageView->image();
    if (image && !image->isEmpty()) {
        const Size size = image->size();
        _imageView->setFrame({x, box.midY() - size.height / 2.0, size.width, size.height});
        x += size.width + 15.0;
    } else {
        _imageView->setFrame({x, 0, 0, 0});
    }
    double right = box.maxX() - 15.0;
    if (_customAccessory) {
        // The caller's view keeps its own size and is only moved, so it needs a size before
        // layout.
        const Size size = _customAccessory->frame().size();
        _customAccessory->setFrame({right - size.width, box.midY() - size.height / 2.0, size.width, size.height});
        right -= size.width + 10.0;
        _accessoryView->setFrame({right, 0, 0, 0});
    } else if (_accessory == CellAccessory::detailDisclosureButton) {
        _accessoryView->setFrame({right - 22.0, box.midY() - 11.0, 22.0, 22.0});
        right -= 32.0;
    } else if (_accessory != CellAccessory::none) {
        _accessoryView->setFrame({right - 14.0, box.midY() - 7.0, 14.0, 14.0});
        right -= 24.0;
    } else {
        _accessoryView->setFrame({right, 0, 0, 0});
    }
    // Adding the margin back lets the content view reach the row's edge when there is no
    // accessory; with the chevron above it is 296 wide.
    _contentView->setFrame({0.0, 0.0, std::max(0.0, right + 15.0), box.height});
    const double width = std::max(0.0, right - x);
    if (_style == CellStyle::subtitle) {
        // Without a detail the text takes the whole height. With one, a 44 point row puts the text
        // at 3.52, 22 high, and the detail at 22.88, 17.6 high.
        const bool hasDetail = !_detailTextLabel->text().empty() || _detailTextLabel->attributedText();
        const double textHeight = hasDetail ? box.height * 0.5 : box.height;
        _textLabel->setFrame({x, hasDetail ? box.height * 0.08 : 0.0, width, textHeight});
        _detailTextLabel->setFrame({x, box.height * 0.52, width, hasDetail ? box.height * 0.4 : 0.0});
    } else if (_style == CellStyle::value1) {
        // The detail takes its measured width up to 55 percent, and the text the rest less a gap
        // of 8: of 221, a detail of 50 leaves 163, and a long one stops at 121.55.
        const double detailWidth = std::min(width * 0.55, _detailTextLabel->sizeThatFits({width, box.height}).width);
        _detailTextLabel->setFrame({right - detailWidth, 0.0, detailWidth, box.height});
        _textLabel->setFrame({x, 0.0, std::max(0.0, width - detailWidth - 8.0), box.height});
    } else {
        _textLabel->setFrame({x, 0.0, width, box.height});
    }
    _separator->setFrame({15.0, box.maxY() - 0.5, std::max(0.0, box.width - 15.0), 0.5});
}

}  // namespace platform
