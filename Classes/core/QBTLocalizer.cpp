/*
 * Walks a loaded view tree and swaps each text it finds for its translation. The static entry
 * points pick the strings table, make a localizer for it and send each subview to localizeView,
 * which chooses a routine by the kind of view. Plain views are handled depth first: subviews, then
 * the view's own text, its size, its accessibility label, and last the notice to a FrameFollower.
 * The texts are their own lookup keys, so an alignment character has to come off before the
 * lookup.
 */
#include "Classes/core/QBTLocalizer.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ItemBar.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TabBarItem.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cmath>

using platform::Button;
namespace ControlState = platform::ControlState;
using platform::Rect;
using platform::View;

namespace {

// Extra room a button and each segment of a segmented control get beyond their fitted text.
constexpr double kButtonPadding = 12;
constexpr double kSegmentPadding = 10;

// The title states a button's normal title is followed by, in this order.
constexpr std::uint64_t kFurtherTitleStates[] = {ControlState::highlighted, ControlState::disabled, ControlState::selected,
                                                 ControlState::highlighted | ControlState::selected};

bool isMainBundle(const platform::Bundle& bundle)
{
    // Compared by path because the localizer holds its own copy of the bundle, so object identity
    // would tell nothing.
    return bundle.resourcePath() == platform::Bundle::main().resourcePath();
}

// A string property of the view that can be read and written, by name; null when there is none.
const platform::ClassInfo::Property* writableText(const View& view, const platform::Key& key)
{
    const auto* property = view.classInfo().property(key);
    // A read-only or non-string property counts as absent, so callers can use get and set without
    // further tests.
    return property && property->get && property->set && property->type == platform::ValueKind::string ? property : nullptr;
}

}  // namespace

const platform::ClassInfo& QBTLocalizer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTLocalizer>("QBTLocalizer", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTLocalizer);

QBTLocalizer::QBTLocalizer(std::optional<std::string> tableName, const platform::Bundle* bundle)
    : _tableName(std::move(tableName)), _bundle(bundle ? *bundle : platform::Bundle::main())
{
    // Another bundle gets its own strings, in the language the main strings use. This must precede
    // the table check, which asks whichever strings localizeString will use later.
    if (!isMainBundle(_bundle))
        _ownStrings = std::make_shared<platform::LocalizedStrings>(_bundle, platform::LocalizedStrings::main().language());
    if (_tableName && !(_ownStrings ? *_ownStrings : platform::LocalizedStrings::main()).hasTable(*_tableName)) {
        platform::log("Error: unknown localization table '%@'. Using default table.", *_tableName);
        _tableName.reset();
    }
}

QBTLocalizer::~QBTLocalizer() = default;

platform::Ref<QBTLocalizer> QBTLocalizer::localizerForTableName(std::optional<std::string> tableName, const platform::Bundle* bundle)
{
    return platform::make<QBTLocalizer>(std::move(tableName), bundle);
}

void QBTLocalizer::localizeWindow(platform::Window& window)
{
    localizeContentView(window);
}

void QBTLocalizer::localizeContentView(View& view)
{
    std::optional<std::string> table;
    if (std::string name = view.accessibilityLabel(); !name.empty()) {
        table = std::move(name);
        view.setAccessibilityLabel({});
    }
    const auto localizer = localizerForTableName(std::move(table), nullptr);
    // The walk runs over a copy of the list, so a change to the view's subviews during localizing
    // cannot invalidate the loop.
    for (const auto& subview : std::vector(view.subviews())) localizer->localizeView(*subview);
}

// ">Cancel" becomes "Cancel" with right alignment. Only one character is taken, so "<<A" becomes
// "<A", and a title without a prefix returns before the erase.
QBTLocalizer::Alignment QBTLocalizer::alignmentForTitle(std::string& title)
{
    if (title.empty()) return Alignment::none;
    Alignment alignment = Alignment::none;
    switch (title.front()) {
    case '<': alignment = Alignment::left; break;
    case '|': alignment = Alignment::centre; break;
    case '>': alignment = Alignment::right; break;
    default: return Alignment::none;
    }
    title.erase(0, 1);
    return alignment;
}

// The old width is read before sizing, because the kept edge is worked out from it. Suppose a
// button at x 100, width 60 fits to 68 and x stays 100: padding makes it 80, and right alignment
// gives 100 + 60 - 80 = 80, so the right edge stays at 160. With no alignment the view is left
// untouched.
void QBTLocalizer::sizeViewToFit(View& view, Alignment alignment)
{
    if (alignment == Alignment::none) return;
    const double oldWidth = view.frame().width;
    view.sizeToFit();
    Rect fitted = view.frame();
    if (dynamic_cast<Button*>(&view))
        fitted.width += kButtonPadding;
    else if (const auto* control = dynamic_cast<platform::SegmentedControl*>(&view))
        fitted.width += kSegmentPadding * static_cast<double>(control->numberOfSegments());
    double left = fitted.x;
    switch (alignment) {
    case Alignment::right: left += oldWidth - fitted.width; break;
    case Alignment::centre:
        // An odd whole part is raised by one so that half of a whole width is whole too: from x
        // 100, width 60, a fitted width of 81 becomes 82 and left is 100 + 30 - 41 = 89, keeping
        // the centre at 130.
        if (static_cast<long long>(std::trunc(fitted.width)) % 2 != 0) fitted.width += 1;
        left += oldWidth / 2 - fitted.width / 2;
        break;
    case Alignment::left:
    case Alignment::none: break;
    }
    view.setFrame({left, fitted.y, fitted.width, fitted.height});
}

std::string QBTLocalizer::localizeString(const std::string& text) const
{
    // The empty test must come first, since front() needs a character. A text such as "0:00" is
    // returned without a lookup.
    if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return text;
    const auto& strings = _ownStrings ? *_ownStrings : platform::LocalizedStrings::main();
    return _tableName ? strings.localizedString(text, *_tableName) : strings.localizedString(text);
}

void QBTLocalizer::localizeView(View& view) const
{
    // These four kinds return early, so the generic walk does not descend into their subviews;
    // anything else goes to localizeTitledView.
    if (auto* cell = dynamic_cast<platform::TableViewCell*>(&view)) return localizeCell(*cell);
    if (auto* control = dynamic_cast<platform::SegmentedControl*>(&view)) return localizeSegmentedControl(*control);
    if (auto* field = dynamic_cast<platform::SearchBar*>(&view)) return localizeTextField(*field);
    if (auto* bar = dynamic_cast<platform::ItemBar*>(&view)) return localizeBar(*bar);
    localizeTitledView(view);
}

void QBTLocalizer::localizeBar(platform::ItemBar& bar) const
{
    // Item titles are looked up whole: no alignment character is taken off, so a leading "<" would
    // be part of the key. The bar is told once, after all titles are set.
    for (const platform::Ref<platform::Object>& item : bar.barItems()) {
        if (auto* tab = dynamic_cast<platform::TabBarItem*>(item.get())) tab->setTitle(localizeString(tab->title()));
        else if (auto* button = dynamic_cast<platform::BarButtonItem*>(item.get())) button->setTitle(localizeString(button->title()));
    }
    bar.barItemsDidChange();
}

void QBTLocalizer::localizeCell(platform::TableViewCell& cell) const
{
    // Either label may be missing. Each goes through localizeView, so alignment characters and
    // frame followers work inside cells too.
    if (const auto label = cell.textLabel()) localizeView(*label);
    if (const auto label = cell.detailTextLabel()) localizeView(*label);
}

void QBTLocalizer::localizeSegmentedControl(platform::SegmentedControl& control) const
{
    if (control.numberOfSegments() == 0) return;
    std::string first = control.titleForSegmentAtIndex(0);
    // Only the first segment's title can carry the alignment, which then applies to the whole
    // control; the others are looked up as they stand. Sizing comes last because the fitted width
    // depends on the translated titles.
    const Alignment alignment = alignmentForTitle(first);
    control.segment(0)->setNormalTitle(localizeString(first));
    for (std::size_t index = 1; index < control.numberOfSegments(); ++index)
        control.segment(index)->setNormalTitle(localizeString(control.titleForSegmentAtIndex(index)));
    control.setNeedsLayout();
    sizeViewToFit(control, alignment);
}

void QBTLocalizer::localizeTextField(platform::SearchBar& field) const
{
    // Only the placeholder is translated. The text is not looked up; it just gives up its
    // alignment character, which then decides how the field is sized.
    if (!field.placeholder().empty()) field.setPlaceholder(localizeString(field.placeholder()));
    if (field.text().empty()) return;
    std::string text = field.text();
    const Alignment alignment = alignmentForTitle(text);
    field.setText(std::move(text));
    sizeViewToFit(field, alignment);
}

void QBTLocalizer::localizeTitledView(View& view) const
{
    auto* button = dynamic_cast<Button*>(&view);
    // A button's subviews are its own title label and picture: its titles are localized below.
    if (!button)
        for (const auto& subview : std::vector(view.subviews())) localizeView(*subview);
    // Taken after the subviews are done but before the view's own text and size change, so the
    // follower compares against the frame just before this view's own localizing.
    const Rect oldFrame = view.frame();

    // Views other than buttons are reached through their properties, so any class with a writable
    // text or title string is covered; the text property wins when both exist.
    const auto* textProperty = button ? nullptr : writableText(view, platform::Label::kText);
    const auto* titleProperty = button || textProperty ? nullptr : writableText(view, Button::kTitle);
    Alignment alignment = Alignment::none;
    if (button || textProperty || titleProperty) {
        std::string text = button ? button->normalTitle() : (textProperty ? textProperty : titleProperty)->get(view).asString();
        // The prefix comes off before the lookup: "|Play" is looked up as "Play" and the view is
        // centred later.
        alignment = alignmentForTitle(text);
        text = localizeString(text);
        if (button)
            button->setNormalTitle(text);
        else
            (textProperty ? textProperty : titleProperty)->set(view, platform::Value(std::move(text)));
    }
    // These titles skip alignmentForTitle, since the normal title alone decides the alignment.
    // They are set before the button is sized.
    if (button)
        for (const std::uint64_t state : kFurtherTitleStates)
            if (const auto title = button->titleForState(state)) button->setTitle(localizeString(*title), state);
    sizeViewToFit(view, alignment);

    if (const std::string label = view.accessibilityLabel(); !label.empty()) view.setAccessibilityLabel(localizeString(label));
    // Must stay last: the follower reads the view's final frame to move its neighbours, and an
    // adjusting label or button sizes itself if that frame still equals the old one.
    if (auto* follower = dynamic_cast<FrameFollower*>(&view)) follower->wasLocalizedWithOldFrame(oldFrame);
}
