/*
 * Runs the skin manager on preferences kept in a temporary folder and checks which skins it
 * registers, how a choice is saved, announced and restored, and when a skin loads. Other tests
 * read the style sets of loaded skins, and the rules that turn a control state or a tall screen
 * into a file name. A choice flows from setTheme to the preferences and to two notifications,
 * which the fixture records in order. Skins stay unloaded until chosen, so the tests call setTheme
 * or restoreTheme before they read a manager's sets.
 */
#include "Classes/iOS/kit/DJTThemeManager.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include "Classes/iOS/kit/DJTDefaultTheme.h"
#include "Classes/iOS/kit/DJTThemeExtensions.h"
#include "Classes/iOS/kit/DJTThemeStyleTable.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Value;

/// A default skin that counts its loads.
class CountingTheme final : public DJTDefaultTheme {
public:
    using DJTDefaultTheme::DJTDefaultTheme;
    // Static because the manager creates the skin itself through themeClass, so the count must not
    // depend on holding the instance. It outlives a test, which is why the fixture sets it back to
    // zero.
    static inline int loads = 0;
    void loadTheme() override
    {
        // Counts first, then lets the base class do the real load, so the skin behaves like the
        // default one apart from the counter.
        ++loads;
        DJTDefaultTheme::loadTheme();
    }
};

class DJTThemeManagerTest : public ::testing::Test {
protected:
    DJTThemeManagerTest()
    {
        // Both notifications go into the same two vectors, so a test can check their order as well
        // as their number. The callbacks capture this and write to members of the fixture.
        for (const std::string& name : {DJTThemeManagerThemeDidChangeNotification, DJTThemeManagerThemeWasAppliedNotification})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const platform::Notification& posted) {
                posts.push_back(posted.name);
                senders.push_back(posted.object.get());
            }));
        CountingTheme::loads = 0;
    }

    // Must stand before defaults, whose initializer asks the folder for a path; members are built
    // in the order they are declared.
    qbtest::TemporaryFolder folder;
    platform::Defaults defaults{folder.pathOf("Preferences.plist")};
    std::vector<std::string> posts;
    // Bare addresses, kept just for comparing with the manager and not for calling through.
    std::vector<platform::Object*> senders;
    // Declared last and so destroyed first, before the vectors that the callbacks write to.
    std::vector<platform::NotificationCenter::Token> tokens;
};

TEST_F(DJTThemeManagerTest, RegistersTheThreeSkinsInOrder)
{
    auto manager = platform::make<DJTThemeManager>(&defaults);
    // Asserted rather than expected, because the next lines index the list up to 2.
    ASSERT_EQ(manager->themes().size(), 3u);
    EXPECT_EQ(manager->themes()[0], manager->defaultTheme());
    EXPECT_EQ(manager->themes()[1], manager->redTheme());
    EXPECT_EQ(manager->themes()[2], manager->goldTheme());
    EXPECT_EQ(manager->defaultTheme()->name(), "Default");
    EXPECT_EQ(manager->goldTheme()->name(), "Gold");
    EXPECT_EQ(manager->redTheme()->iconName(), "quibRedTheme.bundle/icon.png");
    EXPECT_TRUE(platform::Image::named(manager->redTheme()->iconName()));
    EXPECT_FALSE(manager->theme());
    EXPECT_FALSE(manager->defaultTheme()->isLoaded());   // nothing loads before it is chosen

    const platform::LogCapture log;
    // A bundle that can't be found gives an empty result and a logged error, and the list keeps
    // its three skins.
    EXPECT_FALSE(manager->registerThemeWithBundleNameThemeClass("quibSilverTheme", &DJTThemeManager::themeClass<DJTTheme>));
    EXPECT_TRUE(log.contains("Error: quibSilverTheme.bundle not found"));
    EXPECT_EQ(manager->themes().size(), 3u);
    // An unknown name and an empty one both give an empty reference; there is no fallback to the
    // default skin here, unlike in restoreTheme.
    EXPECT_FALSE(manager->themeForName("Silver"));
    EXPECT_FALSE(manager->themeForName(""));
}

TEST_F(DJTThemeManagerTest, TheFirstLaunchTakesTheDefaultSkinAndSavesIt)
{
    auto manager = platform::make<DJTThemeManager>(&defaults);
    manager->restoreTheme();
    EXPECT_EQ(manager->theme(), manager->defaultTheme());
    EXPECT_TRUE(manager->theme()->isLoaded());
    EXPECT_EQ(defaults.stringForKey("DJTTheme"), "Default");
    // The change is announced before the applied notice, and the vector comparison fails if the
    // order is swapped.
    EXPECT_EQ(posts, (std::vector<std::string>{DJTThemeManagerThemeDidChangeNotification, DJTThemeManagerThemeWasAppliedNotification}));
    EXPECT_EQ(senders, (std::vector<platform::Object*>{manager.get(), manager.get()}));

    // The saved name matches none of the registered skins, so restoring falls back to the default
    // instead of leaving no skin.
    defaults.setObjectForKey(Value("Chrome"), "DJTTheme");   // a skin that is gone
    auto again = platform::make<DJTThemeManager>(&defaults);
    again->restoreTheme();
    EXPECT_EQ(again->theme(), again->defaultTheme());
}

TEST_F(DJTThemeManagerTest, TheChosenSkinComesBackAtTheNextLaunch)
{
    {
        // The inner scope destroys the first manager before the second is made, so the preferences
        // are the one thing that can carry the choice across.
        auto manager = platform::make<DJTThemeManager>(&defaults);
        manager->setTheme(manager->redTheme());
    }
    auto relaunched = platform::make<DJTThemeManager>(&defaults);
    relaunched->restoreTheme();
    EXPECT_EQ(relaunched->theme(), relaunched->redTheme());
    EXPECT_EQ(relaunched->theme()->name(), "Red");
}

TEST_F(DJTThemeManagerTest, ASkinLoadsOnceHoweverOftenItIsChosen)
{
    auto manager = platform::make<DJTThemeManager>(&defaults);
    // Uses the default skin's own bundle with another class, so this fourth skin is also called
    // "Default". That is the name expected in the preferences below.
    const auto counting = manager->registerThemeWithBundleNameThemeClass("quibDefaultTheme", &DJTThemeManager::themeClass<CountingTheme>);
    ASSERT_TRUE(counting);
    manager->setTheme(counting);
    manager->setTheme(manager->goldTheme());
    manager->setTheme(counting);
    posts.clear();
    // Clears the saved name so that finding it again proves the next call wrote it, not an earlier
    // one.
    defaults.removeObjectForKey("DJTTheme");
    manager->setTheme(counting);   // the current one again: saved and announced again, not loaded
    EXPECT_EQ(CountingTheme::loads, 1);
    EXPECT_EQ(defaults.stringForKey("DJTTheme"), "Default");
    EXPECT_EQ(posts.size(), 2u);
    posts.clear();
    // Choosing no skin clears the current one without posting either notification.
    manager->setTheme(nullptr);
    EXPECT_TRUE(posts.empty());
    EXPECT_FALSE(manager->theme());
}

TEST_F(DJTThemeManagerTest, SkinsAnswerTheirSetsByName)
{
    auto manager = platform::make<DJTThemeManager>(&defaults);
    manager->setTheme(manager->defaultTheme());
    const auto theme = manager->defaultTheme();
    const Value play = theme->valueForKey(platform::Key("playButtonStyles"));
    ASSERT_TRUE(play.isDictionary());
    const Value images = play["image"];
    // The keys are control states written as decimal text: 0 normal, 1 highlighted, 4 selected,
    // and 5 for selected and highlighted together (4 + 1). This set has no entry for disabled,
    // which would be 2.
    ASSERT_EQ(images.count(), 4u);
    for (const char* state : {"0", "1", "4", "5"}) {
        const auto* image = images[state].as<platform::Image>();
        ASSERT_NE(image, nullptr) << state;
        EXPECT_FALSE(image->isEmpty()) << state;
    }
    EXPECT_TRUE(images["4"].as<platform::Image>()->isEqual(*images["4"].as<platform::Image>()));
    // Compares addresses, not pixels: the set holds the very object that the lookup by name
    // returns.
    EXPECT_EQ(images["4"].as<platform::Image>(), platform::Image::named("quibDefaultTheme.bundle/button-play-active.png").get());
    EXPECT_TRUE(theme->valueForKey(platform::Key("noSuchStyles")).isNone());
    // 112 base sets, as counted in the style table test below, plus 6 gives 118.
    EXPECT_EQ(theme->styles().size(), 118u);   // the shared sets and six of colour

    const Value knob = theme->valueForKey(platform::Key("portraitVolumeSliderStyles"))["thumbImage"];
    EXPECT_EQ(knob["0"].asObject(), knob["1"].asObject());   // one knob, pressed or not
    // Both volume sliders share one knob object, so this too compares identity.
    EXPECT_EQ(knob["0"].asObject(), theme->valueForKey(platform::Key("volumeSliderStyles"))["thumbImage"]["0"].asObject());
    const auto* edit = theme->valueForKey(platform::Key("samplerEditButtonStyles"))["backgroundImage"]["1"].as<platform::Image>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->capInsets(), (platform::EdgeInsets{10, 10, 10, 10}));
    // The dotted text is a single key of the dictionary. A view that takes the set follows it as a
    // path to its button, whose style name then becomes the value.
    EXPECT_EQ(theme->valueForKey(platform::Key("turntableStyles"))["libraryButton.themeStyleName"].toString(), "addSongButtonStyles");
}

TEST_F(DJTThemeManagerTest, EachSkinHasItsOwnColours)
{
    auto manager = platform::make<DJTThemeManager>(&defaults);
    // Choosing a skin loads it, and it stays loaded when the next is chosen. After the loop gold
    // is current, yet the sets of all three can be read.
    for (const auto& theme : manager->themes()) manager->setTheme(theme);
    // With a null state the key holds the colour itself; otherwise it holds a dictionary by state.
    // The colour asked for must exist, since the result is dereferenced directly.
    const auto color = [](const platform::Ref<DJTTheme>& theme, const char* set, const char* key, const char* state) {
        const Value value = state ? theme->valueForKey(platform::Key(set))[key][state] : theme->valueForKey(platform::Key(set))[key];
        return value.as<platform::Color>()->argb();
    };
    EXPECT_EQ(color(manager->defaultTheme(), "toolsBackgroundStyles", "backgroundColor", nullptr), 0xFF21242Bu);
    EXPECT_EQ(color(manager->redTheme(), "toolsBackgroundStyles", "backgroundColor", nullptr), 0xFF21242Bu);
    EXPECT_EQ(color(manager->goldTheme(), "toolsBackgroundStyles", "backgroundColor", nullptr), 0xFF211D17u);
    // Gold uses one colour for selected, pressed or not, while red has two.
    EXPECT_EQ(color(manager->goldTheme(), "toolsToolBarButtonStyles", "titleColor", "4"),
              color(manager->goldTheme(), "toolsToolBarButtonStyles", "titleColor", "5"));
    EXPECT_EQ(color(manager->redTheme(), "toolsToolBarButtonStyles", "titleColor", "4"), 0xFFBF1238u);
    // Colours are written alpha first: 0xCC is 204 of 255, so the pressed title is 80 per cent
    // opaque.
    EXPECT_EQ(color(manager->redTheme(), "toolsToolBarButtonStyles", "titleColor", "5"), 0xCCC71239u);
    EXPECT_EQ(color(manager->defaultTheme(), "toolsToolBarButtonStyles", "titleColor", "1"), 0xCCFFFFFFu);
    EXPECT_EQ(color(manager->defaultTheme(), "toolsLoopingAutoLoopButtonStyles", "backgroundColor", "4"), 0xFF1979FFu);
    // A set can hold plain numbers by state too, not just images and colours.
    const Value radius = manager->goldTheme()->valueForKey(platform::Key("waveformSlipModeButtonStyles"))["shadowRadius"]["5"];
    EXPECT_EQ(radius.toDouble(), 4.0);
}

TEST(DJTThemeTest, AFileTheBundleLacksBecomesAnEmptyImage)
{
    // A bundle outside the program's: none of its files can be found.
    const qbtest::TemporaryFolder folder;
    // The property list gives the name and nothing else, so the skin has no display name to turn
    // into attributed text.
    folder.writeFile("stray.bundle/Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>DJTThemeName</key><string>Stray</string></dict></plist>");
    auto theme = platform::make<DJTTheme>(platform::Bundle(folder.pathOf("stray.bundle")));
    EXPECT_EQ(theme->name(), "Stray");
    EXPECT_FALSE(theme->attributedName());
    theme->loadTheme();
    EXPECT_TRUE(theme->isLoaded());
    // A plain DJTTheme answers with the base sets alone; the default skin's extra colour sets are
    // not among them.
    EXPECT_EQ(theme->styles().size(), DJTThemeStyleTable::baseSets().size());
    const Value sync = theme->valueForKey(platform::Key("syncButtonStyles"))["image"];
    // Five states here against four for the play button, because this set also covers disabled.
    ASSERT_EQ(sync.count(), 5u);
    ASSERT_NE(sync["2"].as<platform::Image>(), nullptr);   // disabled: an empty image, not the normal one
    EXPECT_TRUE(sync["2"].as<platform::Image>()->isEmpty());
}

class DJTThemeNameTest : public qbtest::GuiApplicationSuite {};

TEST_F(DJTThemeNameTest, TheDisplayNameIsReadAsHTMLOnce)
{
    qbtest::TemporaryFolder folder;
    platform::Defaults defaults(folder.pathOf("Preferences.plist"));
    auto manager = platform::make<DJTThemeManager>(&defaults);
    const auto name = manager->redTheme()->attributedName();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->string(), "Red");
    EXPECT_TRUE(name->runs().front().attributes.at(platform::AttributedString::kFontAttribute).as<platform::Font>()->isBold());
    // The second call returns the object made by the first, which shows the result is kept.
    EXPECT_EQ(manager->redTheme()->attributedName(), name);
}

TEST(DJTThemeExtensionsTest, TallPhonesTakeTheir568hFiles)
{
    EXPECT_EQ(DJTThemeExtensions::deviceSpecificNameFor("quibDefaultTheme.bundle/background.png", true),
              "quibDefaultTheme.bundle/background568h.png");
    EXPECT_EQ(DJTThemeExtensions::deviceSpecificNameFor("quibDefaultTheme.bundle/background.png", false),
              "quibDefaultTheme.bundle/background.png");
    // The device profile is global state. It is put back before the assertion, because a failing
    // ASSERT leaves the test at once and would pass the tall phone on to later tests.
    const platform::DeviceProfile before = platform::DeviceProfile::current();
    auto phone = *platform::DeviceProfile::fromSetting("phone:320x568@2");
    platform::DeviceProfile::setCurrent(phone);
    const auto tall = DJTThemeExtensions::deviceSpecificImageNamed("quibDefaultTheme.bundle/background.png");
    platform::DeviceProfile::setCurrent(before);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall, platform::Image::named("quibDefaultTheme.bundle/background568h.png"));
}

TEST(DJTThemeStyleTableTest, NamesEveryStatesFile)
{
    EXPECT_EQ(DJTThemeStyleTable::baseSets().size(), 112u);
    EXPECT_EQ(DJTThemeStyleTable::fileForState("button-play.png", 1, false), "button-play-pressed.png");
    EXPECT_EQ(DJTThemeStyleTable::fileForState("button-play.png", 5, false), "button-play-active-pressed.png");
    // With the last argument true the state goes in front of "-waveform" instead of at the end:
    // "button-sync" + "-disabled" + "-waveform.png".
    EXPECT_EQ(DJTThemeStyleTable::fileForState("button-sync-waveform.png", 2, true), "button-sync-disabled-waveform.png");
    // State 0 adds nothing, whichever form the name has.
    EXPECT_EQ(DJTThemeStyleTable::fileForState("button-sync-waveform.png", 0, true), "button-sync-waveform.png");
    const auto files = DJTThemeStyleTable::allFiles();
    for (const char* file : {"button-sync-disabled.png", "portrait-button-keylock-active-pressed-waveform.png", "metering-knob.png"})
        EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    for (const std::string& file : files)
        EXPECT_TRUE(platform::Image::named("quibGoldTheme.bundle/" + file)) << file;   // the generator drew them all
}

}  // namespace
