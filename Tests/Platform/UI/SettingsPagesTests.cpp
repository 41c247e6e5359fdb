// The settings package over pages and a store that the tests make themselves: the type checks
// of every write, the slider's range and the multi-value choices, hidden entries and sections,
// child panes that name an unknown class, rows inserted into a page, and the screen's rows
// working the store through a real switch, slider and list of choices.
#include "Platform/UI/SettingsReader.h"
#include "Platform/UI/SettingsStore.h"
#include "Platform/UI/SettingsViewController.h"
#include "Platform/UI/SpecifierValuesViewController.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// Builds one page entry from the fields its kind needs in `more`. A null key or title leaves that
// field out of the entry, so it is missing and not empty. "Type", "Key" and "Title" are written
// last and replace fields of the same name in `more`.
ValueDictionary entry(const char* type, const char* key, const char* title, ValueDictionary more = {})
{
    more["Type"] = std::string(type);
    if (key != nullptr) more["Key"] = std::string(key);
    if (title != nullptr) more["Title"] = std::string(title);
    return more;
}

/// A bundle folder with the pages "Main" and "Child" and the strings of "Main".
class SettingsPageFixture {
public:
    // Puts the whole bundle on disk first, so a reader can be made as soon as the fixture exists.
    // The strings and page writes are checked with EXPECT because gtest's ASSERT macros return
    // from the function, which a constructor does not allow.
    SettingsPageFixture()
    {
        // Each group entry starts a section and the entries after it are its rows: section 0 gets
        // the switch, slider and choice, section 1 gets "More", "Nowhere" and "Press". The tests
        // count on this order in their index paths. "HiddenSection" is only the group's key; the
        // section is listed until a test hides that key.
        const ValueArray main{
            entry("PSGroupSpecifier", nullptr, "General", {{"FooterText", std::string("mainFooter")}}),
            entry("PSToggleSwitchSpecifier", "TestSwitch", "A Switch", {{"DefaultValue", true}}),
            entry("PSSliderSpecifier", "TestSlider", "A Slider",
                  {{"DefaultValue", 3.0}, {"MinimumValue", 0.5}, {"MaximumValue", 10.0}}),
            entry("PSMultiValueSpecifier", "TestChoice", "A Choice",
                  {{"DefaultValue", std::int64_t{4}}, {"Values", ValueArray{std::int64_t{2}, std::int64_t{4}, std::int64_t{5}}},
                   {"Titles", ValueArray{std::string("Two"), std::string("Four"), std::string("Five")}}}),
            entry("PSGroupSpecifier", "HiddenSection", "Later"),
            entry("PSChildPaneSpecifier", nullptr, "More", {{"File", std::string("Child")}}),
            entry("PSChildPaneSpecifier", nullptr, "Nowhere", {{"ViewControllerClass", std::string("NoSuchScreenClass")}}),
            entry("CustomViewSpecifier", "SomeButton", "Press"),
        };
        write("Main", main);
        write("Child", {entry("PSToggleSwitchSpecifier", "TestChildSwitch", "Child Switch", {{"DefaultValue", false}})});
        folder.makeFolder("en.lproj");
        EXPECT_TRUE(platform::PropertyList::writeFile(ValueDictionary{{"mainFooter", std::string("The footer.")}},
                                                      folder.pathOf("en.lproj/Main.strings"), platform::PropertyList::Format::xml));
        // These are the factory values that a refused write must leave in place. The slider is
        // registered as a float although its page entry holds a double, which lets a test see
        // which kind a write is stored in. "TestName" has no entry on either page, so it can only
        // be written by its key.
        defaults->registerDefaults({{"TestSwitch", true}, {"TestSlider", 3.0f}, {"TestChoice", std::int64_t{4}},
                                    {"TestChildSwitch", false}, {"TestName", std::string("x")}});
    }
    void write(const std::string& page, const ValueArray& entries)
    {
        EXPECT_TRUE(platform::PropertyList::writeFile(ValueDictionary{{"PreferenceSpecifiers", entries}}, folder.pathOf(page + ".plist"),
                                                      platform::PropertyList::Format::xml));
    }
    // Reads "Main" again on each call and returns the first entry with this key. Keys that are
    // only on "Child", only registered, or unknown give null, and the write test uses that null to
    // pick its path. The caller goes on using the entry after the reader made here is gone.
    platform::Ref<platform::SettingsSpecifier> specifier(const std::string& key) const
    {
        const auto page = reader();
        for (const auto& found : page->allSpecifiers())
            if (found->key() == key) return found;
        return nullptr;
    }
    platform::Ref<platform::SettingsReader> reader() const { return make<platform::SettingsReader>("Main", folder.path()); }

    // The declaration order matters: the defaults take their file path from the folder and the
    // store is built on the defaults. Destruction runs the other way, so the folder goes last.
    // Each fixture keeps its own settings file, so no test sees another's writes.
    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<platform::SettingsStore> store = make<platform::SettingsStore>(*defaults);
};

// One write and its outcome. `name` becomes part of the gtest name, so it must be unique and made
// of ASCII letters and digits. `stored` sets both the expected return value and the number of
// warnings: none for a stored write, one for a refused one.
struct WriteCase {
    const char* name;
    const char* key;
    Value value;
    bool stored;
    Value expected;   // what the store holds afterwards
};

class SettingsStoreWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsStoreWriteTest, ChecksTheKindRangeAndChoicesOfEveryWrite)
{
    const WriteCase& c = GetParam();
    SettingsPageFixture fixture;
    // Capturing starts before the page is read, so a warning from reading "Main" would upset the
    // count below as well as one from the write.
    const platform::LogCapture log;
    const auto entry = fixture.specifier(c.key);
    // A key with an entry on "Main" is written through that entry, which brings the slider's range
    // and the list of choices into the check. "TestName" and "NotASetting" have no entry and go by
    // key alone.
    const bool stored = entry ? fixture.store->setValueForSpecifier(c.value, *entry) : fixture.store->setObjectForKey(c.value, c.key);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(log.count("Warning: "), c.stored ? 0u : 1u);
    // Reads the defaults and not the store's answer, to see what was really kept. The kind is
    // compared apart from the value, so an integer 7 where 7.0f is expected fails whatever
    // settingValuesEqual makes of mixed number kinds.
    const Value now = fixture.defaults->objectForKey(c.key);
    EXPECT_EQ(now.kind(), c.expected.kind()) << now.toString();
    EXPECT_TRUE(platform::settingValuesEqual(now, c.expected)) << now.toString();
}

// With a slider range of 0.5 to 10, 25.0 is stored as 10.0f and -1.0 as 0.5f; clamping counts as
// success and logs nothing. NaN is refused, so 3.0f stays. Choice 3 lies between 2 and 4 but is
// not in the list, so 4 stays. An unregistered key leaves an empty value behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreWriteTest,
    ::testing::Values(WriteCase{"SwitchTakesABoolean", "TestSwitch", Value(false), true, Value(false)},
                      WriteCase{"SwitchRefusesAText", "TestSwitch", Value(std::string("no")), false, Value(true)},
                      WriteCase{"SwitchRefusesANumber", "TestSwitch", Value(0.0), false, Value(true)},
                      WriteCase{"SliderKeepsTheFactoryKind", "TestSlider", Value(std::int64_t{7}), true, Value(7.0f)},
                      WriteCase{"SliderClampsAboveItsRange", "TestSlider", Value(25.0), true, Value(10.0f)},
                      WriteCase{"SliderClampsBelowItsRange", "TestSlider", Value(-1.0), true, Value(0.5f)},
                      WriteCase{"SliderRefusesNotANumber", "TestSlider", Value(std::nan("")), false, Value(3.0f)},
                      WriteCase{"SliderRefusesABoolean", "TestSlider", Value(true), false, Value(3.0f)},
                      WriteCase{"ChoiceTakesOneOfItsValues", "TestChoice", Value(std::int64_t{5}), true, Value(std::int64_t{5})},
                      WriteCase{"ChoiceRefusesAnotherValue", "TestChoice", Value(std::int64_t{3}), false, Value(std::int64_t{4})},
                      WriteCase{"ATextSettingTakesAText", "TestName", Value(std::string("y")), true, Value(std::string("y"))},
                      WriteCase{"AnUnregisteredKeyIsRefused", "NotASetting", Value(true), false, Value()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStoreTest, AStoredChangeIsAnnouncedWithItsKeyAndARefusalIsNot)
{
    SettingsPageFixture fixture;
    std::vector<std::string> keys;
    // Listens to this fixture's store only. The lambda holds `keys` by reference, so `keys` is
    // declared before the token and outlives it.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::SettingsStore::kSettingChangedNotification, fixture.store.get(), [&](const platform::Notification& notification) {
            keys.push_back(notification.userInfo.at(std::string(platform::SettingsStore::kKeyInfo)).toString());
        });
    EXPECT_TRUE(fixture.store->setObjectForKey(Value(false), "TestSwitch"));
    const platform::LogCapture log;
    // No page is read in this test, so the number is refused without any entry's help, against the
    // boolean registered for the key. The list below must then still hold the one key from the
    // write before.
    EXPECT_FALSE(fixture.store->setObjectForKey(Value(1.0), "TestSwitch"));
    EXPECT_EQ(keys, (std::vector<std::string>{"TestSwitch"}));
}

TEST(SettingsReaderTest, ListsSectionsWithTheirTextsAndHidesEntriesSectionsAndUnknownScreens)
{
    SettingsPageFixture fixture;
    const auto reader = fixture.reader();
    EXPECT_TRUE(reader->fault().empty());
    ASSERT_EQ(reader->numberOfSections(), 2);
    EXPECT_EQ(reader->titleForSection(0), "General");
    EXPECT_EQ(reader->footerTextForSection(0), "The footer.");   // from the page's strings
    EXPECT_EQ(reader->numberOfRowsForSection(0), 3);
    // "Nowhere" names a class nobody registered: not listed.
    EXPECT_EQ(reader->numberOfRowsForSection(1), 2);
    EXPECT_EQ(reader->specifierForIndexPath({1, 0})->title(), "More");
    EXPECT_EQ(reader->specifierForIndexPath({1, 1})->kind(), platform::SettingsSpecifier::Kind::customView);

    // A row's key removes that row, a group's key removes its whole section. Section 0 drops from
    // three rows to two, so "TestChoice" moves from row 2 to row 1, and a hidden key no longer has
    // an index path.
    reader->setHiddenKeys({"TestSlider", "HiddenSection"});
    ASSERT_EQ(reader->numberOfSections(), 1);
    EXPECT_EQ(reader->numberOfRowsForSection(0), 2);
    EXPECT_EQ(reader->specifierForIndexPath({0, 1})->key(), "TestChoice");
    EXPECT_FALSE(reader->indexPathForKey("TestSlider"));

    // The new set replaces the old one, so an empty set brings back everything hidden above. The
    // insertion then has section 1 as its last section again.
    reader->setHiddenKeys({});
    reader->insertSpecifiersBeforeLastEntryOfLastSection(
        {entry("PSToggleSwitchSpecifier", "TestChildSwitch", "Inserted")});
    // Section 1 listed "More" and "Press"; the new row goes between them, which pushes
    // "SomeButton" from row 1 to row 2.
    ASSERT_EQ(reader->numberOfRowsForSection(1), 3);
    EXPECT_EQ(reader->specifierForIndexPath({1, 1})->title(), "Inserted");
    EXPECT_EQ(reader->specifierForIndexPath({1, 2})->key(), "SomeButton");
}

TEST(SettingsReaderTest, APageThatDoesNotReadIsEmptyWithOneLine)
{
    SettingsPageFixture fixture;
    // The XML stops inside an open string element, so the file exists but does not parse. The loop
    // also tries a page with no file and a name that leads out of the folder.
    fixture.folder.writeFile("Broken.plist", "<plist><dict><key>PreferenceSpecifiers</key><string>");
    for (const char* page : {"Broken", "Missing", "../Main"}) {
        // Made afresh for each page, so the count of one warning holds for each page by itself.
        const platform::LogCapture log;
        const auto reader = make<platform::SettingsReader>(page, fixture.folder.path());
        EXPECT_EQ(reader->numberOfSections(), 0) << page;
        EXPECT_FALSE(reader->fault().empty()) << page;
        EXPECT_EQ(log.count("Warning: the settings page"), 1u) << page;
    }
}

class SettingsScreenTest : public qbtest::GuiApplicationSuite {
protected:
    // The screen gets its folder, store and page before the navigation view enters the window.
    // That view is added straight to the window, so viewWillAppear is called by hand, and the
    // first frame is drawn before a test looks for rows.
    SettingsScreenTest()
    {
        screen->setBundlePath(fixture.folder.path());
        screen->setSettingsStore(*fixture.store);
        screen->setFile("Main");
        navigation->view()->setFrame({0, 0, 400, 700});
        window->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        window->drawFrame();
    }
    // Works on whichever settings screen is on top, so after a push it reads the new page. It must
    // not be called while the list of choices is on top, as the cast assumes a settings screen.
    // Layout comes first so that a change made without a new frame is taken in.
    platform::Ref<platform::TableViewCell> cell(std::int64_t section, std::int64_t row)
    {
        const auto table = platform::dynamicRefCast<platform::SettingsViewController>(navigation->topViewController())->tableView();
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath({section, row});
    }
    // Casts to the general table screen so that it can tap rows in the list of choices too. The
    // row's middle is converted to window coordinates, where touches are injected, so the row must
    // lie inside the window.
    void tapCell(std::int64_t section, std::int64_t row)
    {
        const auto table = platform::dynamicRefCast<platform::TableViewController>(navigation->topViewController())->tableView();
        const platform::Rect rect = table->rectForRowAtIndexPath({section, row});
        tap(table->convertPointToView({rect.midX(), rect.midY()}, nullptr));
    }
    void tap(platform::Point at)
    {
        window->injectTouch(0, platform::TouchPhase::began, at, time += 0.05);
        window->injectTouch(0, platform::TouchPhase::ended, at, time += 0.05);
        window->drawFrame();
    }

    SettingsPageFixture fixture;
    platform::Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 400, 700});
    platform::Ref<platform::SettingsViewController> screen = make<platform::SettingsViewController>();
    platform::Ref<platform::NavigationController> navigation = make<platform::NavigationController>(screen);
    // Carried on from tap to tap, so the touches' times keep rising through a test.
    double time = 10.0;
};

TEST_F(SettingsScreenTest, RowsShowTheStoredValuesAndWriteThroughTheStore)
{
    // The switch row: its switch shows the factory value; a tap on the switch turns it off.
    const auto toggle = platform::dynamicRefCast<platform::Switch>(cell(0, 0)->accessoryView());
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isOn());
    tap(toggle->convertPointToView({20, 15}, nullptr));
    // The tap has to reach the stored setting as well as the switch itself.
    EXPECT_FALSE(fixture.defaults->boolForKey("TestSwitch"));
    EXPECT_FALSE(toggle->isOn());

    // The slider row: a value past its end is clamped by the store, and the slider follows.
    const auto slider = platform::dynamicRefCast<platform::Slider>(cell(0, 1)->accessoryView());
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    EXPECT_FLOAT_EQ(slider->minimumValue(), 0.5f);
    slider->setMaximumValue(20.0f);   // as a slider wider than its setting would send
    slider->setValue(15.0f);
    // Setting the value from code stands in for a drag, so the action is sent by hand. The store
    // clamps 15 to 10, and the slider must then show 10 even though its own maximum is now 20.
    slider->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    EXPECT_FLOAT_EQ(fixture.defaults->floatForKey("TestSlider"), 10.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);

    // The multi-value row shows its choice's title and opens the list of choices.
    EXPECT_EQ(cell(0, 2)->detailTextLabel()->text(), "Four");
    tapCell(0, 2);
    const auto values = platform::dynamicRefCast<platform::SpecifierValuesViewController>(navigation->topViewController());
    ASSERT_TRUE(values);
    values->tableView()->layoutIfNeeded();
    // The stored 4 is the second of the values 2, 4 and 5, so row 1 has the checkmark.
    EXPECT_EQ(values->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(), platform::CellAccessory::checkmark);
    tapCell(0, 2);   // "Five"
    EXPECT_EQ(fixture.defaults->integerForKey("TestChoice"), 5);
    // Choosing a value also closes the list, which leaves the first screen on top.
    EXPECT_EQ(navigation->topViewController().get(), screen.get());
    screen->viewWillAppear(false);
    EXPECT_EQ(cell(0, 2)->detailTextLabel()->text(), "Five");

    // The child pane opens the child page in a screen of the same class.
    tapCell(1, 0);
    // The pushed screen is a new object that takes its page from the entry's "File" and its title
    // from the entry's "Title".
    const auto child = platform::dynamicRefCast<platform::SettingsViewController>(navigation->topViewController());
    ASSERT_TRUE(child);
    EXPECT_NE(child.get(), screen.get());
    EXPECT_EQ(child->file(), "Child");
    EXPECT_EQ(child->title(), "More");
    EXPECT_FALSE(child->showDoneButton());
}

TEST_F(SettingsScreenTest, HiddenKeysTakeTheirRowsAwayAtOnce)
{
    const auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // No frame is drawn between this and the count below, so the table itself must already have
    // dropped the row.
    screen->setHiddenKeys({"TestSwitch"}, true);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "A Slider");
    // Hiding a row leaves the section's footer in place.
    EXPECT_EQ(table->footerViewForSection(0) != nullptr, true);
}

}  // namespace
