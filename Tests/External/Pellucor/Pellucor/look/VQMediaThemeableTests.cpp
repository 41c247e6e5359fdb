/*
 * Checks how themeable views, controls, cells and grids take their looks from named style sets,
 * which map keys or key paths to values. The fixture installs a theme whose sets the tests write.
 * A view applies its set when it is given a style name, and again whenever the theme manager is
 * given a theme. Writing a set reaches no view by itself, so a test writes it before naming the
 * view, or sets the theme again afterwards. The last test uses the two real themes instead.
 */
#include "Pellucor/look/VQMediaThemeableButton.h"
#include "Pellucor/look/VQMediaThemeableLabel.h"
#include "Pellucor/look/VQMediaThemeableSlider.h"
#include "Pellucor/look/VQMediaThemeableCollectionReusableView.h"
#include "Pellucor/look/VQMediaThemeableCollectionView.h"
#include "Pellucor/look/VQMediaThemeableCollectionViewCell.h"
#include "Pellucor/look/VQMediaThemeableTableView.h"
#include "Pellucor/look/VQMediaThemeableTableViewCell.h"
#include "Pellucor/look/VQMediaThemeableView.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/UI/Image.h"

#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

/// A theme whose sets the test writes.
class TableTheme : public VQPellucorIOS7LightTheme {
public:
    // Read at each lookup, so a test may change a set while the theme is installed; views see the
    // change the next time they apply their style.
    ValueDictionary sets;

protected:
    // Answers from the test's own sets alone. A name not found gives an empty Value and does not
    // fall back on the light theme's sets, so no real style can slip into a result.
    Value fixedStyleSet(std::string_view name) override
    {
        const auto found = sets.find(name);
        return found == sets.end() ? Value() : found->second;
    }
};

/// A view that counts the sets it applied.
class CountingView : public VQMediaThemeableView {
public:
    void applyThemeStyle() override
    {
        // Counted before the base class does its work, so the count tells how often the view was
        // asked to apply, even where the set turns out to be missing or has nothing usable.
        ++applied;
        VQMediaThemeableView::applyThemeStyle();
    }
    int applied = 0;
};

// Setting a theme reaches every themeable view still alive, whose text may be laid out anew:
// the application's fonts must be there.
class VQMediaThemeableTest : public qbtest::GuiApplicationSuite {
protected:
    // The theme is installed before any test makes a view, and kept in _theme so that sets can
    // still be written and the same theme set again. TearDown clears the manager, which is shared
    // by the whole process.
    void SetUp() override
    {
        _theme = make<TableTheme>();
        VQPellucorThemeManager::sharedManager().setTheme(_theme);
    }
    void TearDown() override { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }

    // Replaces the whole set of that name; keys of an earlier set are not merged in.
    void setSet(const std::string& name, ValueDictionary set) { _theme->sets[name] = Value(std::move(set)); }

    Ref<TableTheme> _theme;
};

TEST_F(VQMediaThemeableTest, TheSameNameObjectAppliesOnceAndANewEqualNameAgain)
{
    setSet("testViewStyles", {{"backgroundColor", Value(Color::rgb(1, 0, 0))}});
    const auto view = make<CountingView>();
    const Value name("testViewStyles");
    view->setThemeStyleName(name);
    view->setThemeStyleName(name);
    EXPECT_EQ(view->applied, 1);
    // An equal name in a new Value, its string put together at run time, counts as a new name. The
    // shortcut is thus taken on the same object and not on equal text, and a new Value is a way to
    // have the set applied again.
    view->setThemeStyleName(Value(std::string("testView") + "Styles"));
    EXPECT_EQ(view->applied, 2);
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFFFF0000u);
}

TEST_F(VQMediaThemeableTest, ThemeChangesReachNamedViewsOnly)
{
    setSet("testViewStyles", {{"backgroundColor", Value(Color::rgb(1, 0, 0))}});
    const auto view = make<CountingView>();
    view->setThemeStyleName(Value("testViewStyles"));
    setSet("testViewStyles", {{"backgroundColor", Value(Color::rgb(0, 0, 1))}});
    // This is the theme already installed, yet setting it again must make named views apply their
    // sets anew; otherwise the changed colour would never arrive.
    VQPellucorThemeManager::sharedManager().setTheme(_theme);
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFF0000FFu);
    // An empty Value takes the name away. The view leaves its looks as they are and no longer
    // answers to the theme, so the count stays at 2: once for the name, once for the theme set
    // above.
    view->setThemeStyleName(Value());
    setSet("testViewStyles", {{"backgroundColor", Value(Color::rgb(0, 1, 0))}});
    VQPellucorThemeManager::sharedManager().setTheme(_theme);
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFF0000FFu);  // what was applied stays
    EXPECT_EQ(view->applied, 2);
}

TEST_F(VQMediaThemeableTest, UnknownNamesAndKeysChangeNothing)
{
    const auto view = make<VQMediaThemeableView>();
    view->setBackgroundColor(Color::rgb(0, 1, 0));
    view->setThemeStyleName(Value("noSuchStyles"));
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFF00FF00u);
    // Two keys the view does not know stand beside one it does. That alpha becomes 0.5 shows that
    // an unknown key, plain or in a path, is skipped without ending the work on the set.
    setSet("testViewStyles", {{"noSuchKey", Value(1)}, {"layer.noSuchKey", Value::null()}, {"alpha", Value(0.5)}});
    view->setThemeStyleName(Value("testViewStyles"));
    EXPECT_DOUBLE_EQ(view->alpha(), 0.5);
}

TEST_F(VQMediaThemeableTest, TablesTakeNullAsNil)
{
    // Value::null() is a value in its own right, meaning nil, unlike the empty Value() that stands
    // for no value at all.
    setSet("testTableStyles", {{"backgroundColor", Value::null()}});
    const auto table = make<VQMediaThemeableTableView>();
    // A colour is set first so that finding none afterwards proves the null was applied and not
    // merely that the table began without one.
    table->setBackgroundColor(Color::rgb(1, 0, 0));
    table->setThemeStyleName(Value("testTableStyles"));
    EXPECT_EQ(table->backgroundColor(), nullptr);
    // The plain view takes a null under the whole key only, which a view has not.
    const auto view = make<VQMediaThemeableView>();
    view->setBackgroundColor(Color::rgb(1, 0, 0));
    setSet("testViewStyles", {{"layer.backgroundColor", Value::null()}});
    view->setThemeStyleName(Value("testViewStyles"));
    EXPECT_NE(view->backgroundColor(), nullptr);
}

TEST_F(VQMediaThemeableTest, TheGridsViewsTakeTheirSetsByTheirOwnRules)
{
    // The grid takes a null as nil, and a key path through a step it lacks is nothing.
    setSet("testGridStyles", {{"backgroundColor", Value::null()}, {"noSuchView.alpha", Value(0.5)}});
    const auto grid = make<VQMediaThemeableCollectionView>();
    grid->setBackgroundColor(Color::rgb(1, 0, 0));
    grid->setThemeStyleName(Value("testGridStyles"));
    EXPECT_EQ(grid->backgroundColor(), nullptr);
    // Still the default of 1.0: the 0.5 was meant for a part the grid lacks and must not land on
    // the grid itself.
    EXPECT_DOUBLE_EQ(grid->alpha(), 1.0);
    // A tile skips what it cannot set and applies the rest.
    setSet("testTileStyles", {{"noSuchView.alpha", Value(0.5)}, {"contentView.backgroundColor", Value(Color::rgb(0, 0, 1))}});
    const auto tile = make<VQMediaThemeableCollectionViewCell>();
    tile->setThemeStyleName(Value("testTileStyles"));
    ASSERT_TRUE(tile->contentView()->backgroundColor());
    EXPECT_DOUBLE_EQ(tile->contentView()->backgroundColor()->blue(), 1.0);
    // A header passes values on as they are, and follows a change of theme.
    setSet("testHeaderStyles", {{"backgroundColor", Value(Color::rgb(0, 1, 0))}});
    const auto header = make<VQMediaThemeableCollectionReusableView>();
    header->setThemeStyleName(Value("testHeaderStyles"));
    ASSERT_TRUE(header->backgroundColor());
    EXPECT_DOUBLE_EQ(header->backgroundColor()->green(), 1.0);
    setSet("testHeaderStyles", {{"backgroundColor", Value(Color::rgb(1, 0, 0))}});
    VQPellucorThemeManager::sharedManager().setTheme(_theme);
    // The first set's green had no red in it, so a red of 1.0 can only come from the set applied
    // after the theme was set again.
    EXPECT_DOUBLE_EQ(header->backgroundColor()->red(), 1.0);
}

TEST_F(VQMediaThemeableTest, ButtonsTakeImagesAndColoursPerState)
{
    const auto normal = Image::filled(4, 4, 0xFF000000), highlighted = Image::filled(4, 4, 0xFFFFFFFF);
    // Per-state values are dictionaries whose keys are the control state's number written as text:
    // "0" normal, "1" highlighted, "4" selected. The background image is given bare, without such
    // a dictionary, to show that it is then ignored.
    setSet("testButtonStyles", {{"image", ValueDictionary{{"0", Value(normal)}, {"1", Value(highlighted)}}},
                                {"titleColor", ValueDictionary{{"4", Value(Color::rgb(0, 0, 1))}}},
                                {"backgroundImage", Value(normal)}});
    const auto button = make<VQMediaThemeableButton>();
    button->setThemeStyleName(Value("testButtonStyles"));
    // Pointers are compared, so the button must hold the very image from the set and not a copy
    // that looks the same.
    EXPECT_EQ(button->imageForState(ControlState::normal).get(), normal.get());
    EXPECT_EQ(button->imageForState(ControlState::highlighted).get(), highlighted.get());
    EXPECT_EQ(button->titleColorForState(ControlState::selected)->argb(), 0xFF0000FFu);
    EXPECT_EQ(button->backgroundImageForState(ControlState::normal), nullptr);  // not per state: ignored
    EXPECT_TRUE(button->styles().isDictionary());
}

TEST_F(VQMediaThemeableTest, ACellStylesItsMenuButtonThroughTheButtonsOwnSet)
{
    /// A cell with a menu button, as the library's cells have.
    class MenuCell : public VQMediaThemeableTableViewCell {
    public:
        Value valueForKey(const Key& key) override
        {
            // Makes the button reachable as the first step of a key path. The path
            // "contextMenuButton.styles" gets the button here and then sets styles on it, which
            // the button applies as its own per-state set. Other keys go to the base class, which
            // the cell's own keys still need.
            if (key.name() == "contextMenuButton") return Value(button);
            return VQMediaThemeableTableViewCell::valueForKey(key);
        }
        Ref<VQMediaThemeableButton> button = make<VQMediaThemeableButton>();
    };
    const auto mark = Image::filled(4, 4, 0xFF123456);
    setSet("testCellStyles", {{"contextMenuButton.styles", ValueDictionary{{"image", ValueDictionary{{"0", Value(mark)}}}}},
                              {"noSuchPart.textColor", Value(Color::rgb(1, 0, 0))},
                              {"backgroundColor", Value(Color::rgb(0, 0, 1))}});
    const auto cell = make<MenuCell>();
    cell->setThemeStyleName(Value("testCellStyles"));
    EXPECT_EQ(cell->button->imageForState(ControlState::normal).get(), mark.get());
    // The cell's own colour arrives although the same set names a part the cell does not have.
    EXPECT_EQ(cell->backgroundColor()->argb(), 0xFF0000FFu);
}

TEST_F(VQMediaThemeableTest, LabelsTakeTheirThemeableColourAndFont)
{
    const auto font = Font::boldSystemFont(21);
    setSet("testLabelStyles", {{"themeableTextColor", Value(Color::rgb(0, 1, 0))}, {"themeableFont", Value(font)}});
    const auto label = make<VQMediaThemeableLabel>();
    label->setThemeStyleName(Value("testLabelStyles"));
    EXPECT_EQ(label->textColor()->argb(), 0xFF00FF00u);
    // The same font object is expected, not just one of equal size and weight.
    EXPECT_EQ(label->font().get(), font.get());
}

TEST_F(VQMediaThemeableTest, SlidersTakeTrackAndThumbImagesPerState)
{
    const auto thumb = Image::filled(6, 6, 0xFF00FF00);
    // The thumb's image is given for state "1", highlighted. The track's is given bare and so is
    // ignored, as with a button's background image.
    setSet("testSliderStyles", {{"thumbImage", ValueDictionary{{"1", Value(thumb)}}}, {"maximumTrackImage", Value(thumb)}});
    const auto slider = make<VQMediaThemeableSlider>();
    slider->setThemeStyleName(Value("testSliderStyles"));
    EXPECT_EQ(slider->thumbImageForState(ControlState::highlighted).get(), thumb.get());
    EXPECT_EQ(slider->maximumTrackImageForState(ControlState::normal), nullptr);
}

TEST_F(VQMediaThemeableTest, RealSetsOfBothThemesApply)
{
    const auto table = make<VQMediaThemeableTableView>();
    // Named while the test's theme is installed, which has no such set, so nothing is applied yet.
    // The name is kept, and each real theme set below brings its own colour.
    table->setThemeStyleName(Value("spotifyTableViewStyles"));
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    EXPECT_EQ(table->backgroundColor()->argb(), 0xFFFFFFFFu);
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7DarkTheme>());
    // Both sides go through argb(), so the fractions are rounded to 8 bits in the same way: 0.043
    // * 255 is about 10.97, for one, and would be awkward to compare as a double.
    EXPECT_EQ(table->backgroundColor()->argb(), Color::rgb(0.043, 0.047, 0.051)->argb());
}

}  // namespace
