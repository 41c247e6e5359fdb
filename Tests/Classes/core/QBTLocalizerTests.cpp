/*
 * Checks how a localizer translates strings and whole view trees from property-list tables in a
 * temporary bundle. A view's kind decides which of its texts are translated, and a leading <, | or
 * > on a title decides which edge or centre stays put when the view is resized. Adjusting labels
 * and buttons then pass their change of size on to the neighbours linked to them. Expected
 * positions are worked out from the measured frames, so the tests do not depend on the width of a
 * particular font.
 */
#include "Classes/core/QBTLocalizedAdjustingButton.h"
#include "Classes/core/QBTLocalizedAdjustingLabel.h"
#include "Classes/core/QBTLocalizedView.h"
#include "Classes/core/QBTLocalizer.h"

#include "Pellucor/screens/VQMediaTabBar.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TextField.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using platform::Bundle;
using platform::make;
using platform::Rect;

namespace {

/// A strings table as an XML property list.
std::string table(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Keys and values go into the XML as they are, so entries must not contain characters such as
    // & or < that would need escaping.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) text += "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
    return text + "</dict>\n</plist>\n";
}

/// A toolbar: a strip of bar buttons, with a label of its own drawn over it.
class LocalizerToolbar final : public platform::View, public platform::ItemBar {
public:
    using View::View;
    std::vector<platform::Ref<platform::BarButtonItem>> items;
    // Counts the notices of changed items, so a test can tell one notice for the whole bar from
    // one for each item.
    int shownAnew = 0;

    std::vector<platform::Ref<platform::Object>> barItems() const override { return {items.begin(), items.end()}; }
    void barItemsDidChange() override { ++shownAnew; }
};

double rightEdge(const Rect& frame) { return frame.x + frame.width; }
double centre(const Rect& frame) { return frame.x + frame.width / 2; }

}  // namespace

class QBTLocalizerTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override
    {
        // "9 BEATS" has an entry on purpose: when it comes back unchanged, that is due to its
        // leading digit and not to a missing key. KEY has a different text in the Deck table,
        // which shows which table was read.
        folder.writeFile("Resources/en.lproj/Localizable.strings",
                         table({{"KEY", "The key of the track"}, {"EDIT", "Edit the list"}, {"DONE", "All done"},
                                {"Search", "Search the library"}, {"LOOP", "Loop it"}, {"9 BEATS", "nine"}}));
        folder.writeFile("Resources/en.lproj/Deck.strings", table({{"KEY", "Key of the deck"}}));
    }

    // The localizer is given the address of the fixture's bundle. Without a table name it uses
    // Localizable.
    platform::Ref<QBTLocalizer> localizer(std::optional<std::string> tableName = std::nullopt) const
    {
        return QBTLocalizer::localizerForTableName(std::move(tableName), &bundle);
    }

    qbtest::TemporaryFolder folder;
    // Must stay below folder, whose path it uses. It is created before SetUp writes the tables, so
    // the tests need them to be read later than this.
    Bundle bundle{folder.pathOf("Resources")};
};

TEST_F(QBTLocalizerTest, StringsAreLookedUpUnlessEmptyOrStartingWithADigitAndMissingKeysStayAsTheyAre)
{
    const auto strings = localizer();
    EXPECT_EQ(strings->localizeString("KEY"), "The key of the track");
    EXPECT_EQ(strings->localizeString(""), "");
    EXPECT_EQ(strings->localizeString("9 BEATS"), "9 BEATS");
    // A key that is not in the table is returned as it is, so untranslated text still shows
    // something readable.
    EXPECT_EQ(strings->localizeString("NOT IN THE TABLE"), "NOT IN THE TABLE");
    EXPECT_EQ(localizer("Deck")->localizeString("KEY"), "Key of the deck");
}

TEST_F(QBTLocalizerTest, AnUnknownTableIsLoggedAndTheDefaultTableUsed)
{
    const platform::LogCapture log;
    const auto strings = localizer("Nowhere");
    EXPECT_TRUE(log.contains("Error: unknown localization table 'Nowhere'. Using default table."));
    // The localizer forgets the unknown name altogether, so it is the same as one made without a
    // table name.
    EXPECT_FALSE(strings->tableName().has_value());
    EXPECT_EQ(strings->localizeString("KEY"), "The key of the track");
}

TEST_F(QBTLocalizerTest, ALabelsPrefixKeepsItsLeftEdgeCentreOrRightEdgeAndNoPrefixKeepsItsFrame)
{
    // The right edge is at 140 and the centre at 120. The translated text is wider than 40, so a
    // kept edge can be told from a moved one.
    const Rect drawn{100, 10, 40, 20};
    struct Case {
        const char* text;
        QBTLocalizer::Alignment alignment;
    };
    for (const Case c : {Case{"<KEY", QBTLocalizer::Alignment::left}, Case{"|KEY", QBTLocalizer::Alignment::centre},
                         Case{">KEY", QBTLocalizer::Alignment::right}, Case{"KEY", QBTLocalizer::Alignment::none}}) {
        SCOPED_TRACE(c.text);
        std::string title = c.text;
        // The call does two things: it returns the alignment and strips the prefix from the string
        // passed in. The next check relies on the second.
        EXPECT_EQ(QBTLocalizer::alignmentForTitle(title), c.alignment);
        EXPECT_EQ(title, "KEY");

        const auto label = make<platform::Label>(drawn);
        label->setText(c.text);
        localizer()->localizeView(*label);
        EXPECT_EQ(label->text(), "The key of the track");
        const Rect now = label->frame();
        switch (c.alignment) {
        case QBTLocalizer::Alignment::left: EXPECT_DOUBLE_EQ(now.x, drawn.x); break;
        case QBTLocalizer::Alignment::centre:
            // The width is rounded to an even number so that half of it is whole. With a width of
            // 130, for example, a centre of 120 puts x at 55. The tolerance leaves room for this
            // rounding.
            EXPECT_NEAR(centre(now), centre(drawn), 0.5);
            EXPECT_EQ(static_cast<long long>(std::trunc(now.width)) % 2, 0) << "an odd width is made even";
            break;
        case QBTLocalizer::Alignment::right: EXPECT_DOUBLE_EQ(rightEdge(now), rightEdge(drawn)); break;
        // Without a prefix the text is still translated, but the frame is left alone even if the
        // new text no longer fits it.
        case QBTLocalizer::Alignment::none: EXPECT_EQ(now, drawn); break;
        }
        if (c.alignment != QBTLocalizer::Alignment::none) {
            EXPECT_GT(now.width, drawn.width) << "sized to the longer text";
        }
    }
}

// The prefix of the normal title sets the alignment for the whole button. The frame starts at 10
// with width 30, so > must keep the right edge at 40 while the width becomes the fitted width plus
// 12. The selected titles carry no prefix and are translated separately for their states.
TEST_F(QBTLocalizerTest, AButtonTakesItsTranslatedTitlesForEveryStateAndRoomAroundThem)
{
    const auto button = make<platform::Button>(Rect{10, 10, 30, 20});
    button->setTitle(std::string(">EDIT"), platform::ControlState::normal);
    button->setTitle(std::string("DONE"), platform::ControlState::selected);
    button->setTitle(std::string("DONE"), platform::ControlState::selected | platform::ControlState::highlighted);
    button->setAccessibilityLabel("LOOP");
    localizer()->localizeView(*button);

    EXPECT_EQ(button->normalTitle(), "Edit the list");
    EXPECT_EQ(button->titleForState(platform::ControlState::selected), "All done");
    EXPECT_EQ(button->titleForState(platform::ControlState::selected | platform::ControlState::highlighted), "All done");
    EXPECT_FALSE(button->titleForState(platform::ControlState::disabled).has_value()) << "no title is made for a state without one";
    EXPECT_EQ(button->accessibilityLabel(), "Loop it");
    EXPECT_DOUBLE_EQ(rightEdge(button->frame()), 40);
    const platform::Size fitted = button->sizeThatFits(button->frame().size());
    EXPECT_DOUBLE_EQ(button->frame().width, fitted.width + 12);
}

// The first segment's < is stripped and read for the control as a whole. The second keeps its own
// <, so "<LOOP" is looked up with the sign, is not found and stays. The label sits two levels
// down, which shows that plain views are searched recursively.
TEST_F(QBTLocalizerTest, SegmentsTextFieldsAndNestedViewsAreLocalizedByTheirKind)
{
    const auto control = make<platform::SegmentedControl>(std::vector<std::string>{"<KEY", "<LOOP", "9 BEATS"});
    control->setFrame({0, 0, 90, 30});
    const auto field = make<platform::TextField>(Rect{0, 40, 200, 30});
    field->setPlaceholder("Search");
    // KEY has an entry in the table, so seeing "KEY" afterwards proves that the text was left
    // untranslated and not just looked up in vain.
    field->setText("|KEY");
    const auto container = make<platform::View>(Rect{0, 0, 400, 200});
    const auto nested = make<platform::View>(Rect{0, 100, 400, 50});
    const auto label = make<platform::Label>(Rect{0, 0, 100, 20});
    label->setText("LOOP");
    nested->addSubview(label);
    container->addSubview(control);
    container->addSubview(field);
    container->addSubview(nested);

    localizer()->localizeView(*container);

    EXPECT_EQ(control->titleForSegmentAtIndex(0), "The key of the track");
    EXPECT_EQ(control->titleForSegmentAtIndex(1), "<LOOP") << "only the first segment's prefix is read";
    EXPECT_EQ(control->titleForSegmentAtIndex(2), "9 BEATS");
    EXPECT_EQ(control->frame().x, 0);
    EXPECT_EQ(field->placeholder(), "Search the library");
    EXPECT_EQ(field->text(), "KEY") << "a field's text loses its prefix but is not translated";
    EXPECT_EQ(label->text(), "Loop it");
}

// On bars the titles are looked up whole, so "<KEY" finds no entry and stays. The items are
// translated through the bar and its subviews are skipped, which is why the label over the toolbar
// keeps LOOP although the table has an entry for it.
TEST_F(QBTLocalizerTest, TheItemsOfTabBarsAndToolbarsTakeTheirTranslatedTitlesAndNothingIsResized)
{
    const auto tabs = make<VQMediaTabBar>(Rect{0, 0, 320, 49});
    tabs->setItems({make<platform::TabBarItem>("EDIT", nullptr, 1), make<platform::TabBarItem>("<KEY", nullptr, 2),
                    make<platform::TabBarItem>("9 BEATS", nullptr, 3)});
    const auto toolbar = make<LocalizerToolbar>(Rect{0, 60, 320, 44});
    toolbar->items = {make<platform::BarButtonItem>("DONE", platform::BarButtonItem::Style::done, nullptr, "done:"),
                      make<platform::BarButtonItem>("LOOP", platform::BarButtonItem::Style::plain, nullptr, "loop:")};
    toolbar->setAccessibilityLabel("KEY");
    const auto over = make<platform::Label>(Rect{0, 0, 100, 20});
    over->setText("LOOP");
    toolbar->addSubview(over);
    const auto container = make<platform::View>(Rect{0, 0, 320, 200});
    container->addSubview(tabs);
    container->addSubview(toolbar);

    localizer()->localizeView(*container);

    std::vector<std::string> tabTitles;
    for (const auto& item : tabs->items()) tabTitles.push_back(item->title());
    EXPECT_EQ(tabTitles, (std::vector<std::string>{"Edit the list", "<KEY", "9 BEATS"})) << "no prefix is read on a bar";
    ASSERT_EQ(tabs->itemButtons().size(), 3u);
    EXPECT_EQ(tabs->itemButtons()[0]->normalTitle(), "Edit the list") << "the bar shows the new titles";
    EXPECT_EQ(tabs->frame(), (Rect{0, 0, 320, 49}));
    EXPECT_EQ(toolbar->items[0]->title(), "All done");
    EXPECT_EQ(toolbar->items[1]->title(), "Loop it");
    // Two items changed, but the bar is told once, after which it can show them together.
    EXPECT_EQ(toolbar->shownAnew, 1);
    EXPECT_EQ(toolbar->frame(), (Rect{0, 60, 320, 44}));
    EXPECT_EQ(over->text(), "LOOP") << "a bar is not descended into";
    EXPECT_EQ(toolbar->accessibilityLabel(), "KEY") << "nor its accessibility label translated";
}

// The label spans 200 to 240, with one neighbour ending at 190 and the other starting at 260.
// Growing leftwards by 80, say, puts the label at x 120, and the left neighbour has to move from
// 150 to 70. Nothing moves on the right, because that edge stayed.
TEST_F(QBTLocalizerTest, AnAdjustingLabelsNeighboursFollowTheEdgeTheyLieBeside)
{
    const auto container = make<platform::View>(Rect{0, 0, 600, 100});
    const auto label = make<QBTLocalizedAdjustingLabel>(Rect{200, 10, 40, 20});
    label->setText(">KEY");   // keeps its right edge: the left edge moves out
    const auto before = make<platform::View>(Rect{150, 10, 40, 20});
    const auto after = make<platform::View>(Rect{260, 10, 40, 20});
    label->setTitledElement(0, before);
    label->setTitledElement(2, after);
    for (const auto& view : {platform::Ref<platform::View>(label), before, after}) container->addSubview(view);

    localizer()->localizeView(*container);

    const double grown = 200 - label->frame().x;
    ASSERT_GT(grown, 0);
    // The distance passes through a float on its way to the neighbour, so the expected value is
    // narrowed in the same way. Without the casts the exact comparison could fail in the last
    // digits.
    EXPECT_DOUBLE_EQ(before->frame().x, 150 - static_cast<double>(static_cast<float>(grown)));
    EXPECT_DOUBLE_EQ(after->frame().x, 260) << "beside the right edge, which stayed";
    EXPECT_EQ(before->frame().width, 40);
}

// The lower button spans 200 to 230 and so starts left of the upper one's old right edge at 240.
// It takes over the new width but keeps its right edge: with a width of 100, it would run from 130
// to 230.
TEST_F(QBTLocalizerTest, AnAdjustingButtonWidensANarrowerNeighbouringButtonKeepingItsRightEdge)
{
    const auto container = make<platform::View>(Rect{0, 0, 600, 100});
    const auto button = make<QBTLocalizedAdjustingButton>(Rect{200, 10, 40, 20});
    button->setTitle(std::string("<EDIT"), platform::ControlState::normal);   // keeps its left edge
    const auto below = make<platform::Button>(Rect{200, 40, 30, 20});
    button->setTitledElement(0, below);
    container->addSubview(button);
    container->addSubview(below);

    localizer()->localizeView(*container);

    const Rect now = button->frame();
    EXPECT_DOUBLE_EQ(now.x, 200);
    EXPECT_DOUBLE_EQ(below->frame().width, now.width);
    EXPECT_DOUBLE_EQ(rightEdge(below->frame()), 230) << "it started left of the old right edge: its right edge stays";
}

// Nothing here calls the localizer; loading the view is enough to have its subviews translated.
// The accessibility label serves as the table name and is emptied afterwards. The fixture's folder
// has no MidiConfiguration table, so the text does not come from there.
TEST_F(QBTLocalizerTest, ALoadedLocalizedViewTranslatesItsSubviewsFromTheTableItsLabelNames)
{
    const auto file = platform::InterfaceFile::parse(R"({"format": 1, "view": {
        "class": "QBTLocalizedView", "frame": [0, 0, 300, 100],
        "properties": {"accessibilityLabel": "MidiConfiguration"},
        "subviews": [{"class": "Label", "frame": [10, 10, 200, 20], "tag": 7,
                      "properties": {"text": "midiControlType-button"}}]}})");
    ASSERT_TRUE(file) << file.error().description();
    const auto owner = make<platform::Object>();
    const auto view = platform::InterfaceLoader::instantiate(*file, *owner);
    ASSERT_TRUE(view) << view.error().description();
    // The label is found by its tag, because its text is the very thing that changes.
    const auto label = platform::dynamicRefCast<platform::Label>((*view)->viewWithTag(7));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Button");
    EXPECT_EQ((*view)->accessibilityLabel(), "") << "the table's name is not read out";
}
