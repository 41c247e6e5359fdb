/*
 * Checks the looks of the library: that style names resolve to filled sets, that colours and drawn
 * pictures carry the right tints, and that the manager applies and announces a theme. Most checks
 * build a theme and look up a set by name, then read its entries as colours or images. The
 * parameterised tests run the same checks on the light and the dark look, while the plain ones pin
 * down where looks differ or share. Only the manager test touches state shared by the process, and
 * it ends with no theme set.
 */
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTLibraryAppearance.h"
#include "Pellucor/look/VQiTunesStoreStandaloneTheme.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

/// The suffixes every theme builds for each source prefix, and those the light and dark looks add.
const std::vector<std::string> kSuffixes = {
    "TableViewStyles", "TableHeaderViewStyles", "TableCellViewStyles", "TableCellDetailsViewStyles",
    "TableCellDetailsViewVideoStyles", "TableCellPlayerDetailsViewStyles", "QueueFullScreenTableCellDetailsViewStyles",
    "CollectionCellViewStyles", "CollectionCellViewVideoStyles", "CollectionCellDetailsViewStyles",
    "CollectionCellContextMenuButtonStyles", "QueueButtonStyles", "QueuePlaceholderViewStyles", "SortButtonStyles",
    "PlaceholderViewStyles", "PlaceholderViewErrorStyles", "PlaceholderViewNoSongsStyles", "PlaceholderViewNoVideosStyles",
    "PlaceholderViewNoItemsStyles", "PlaceholderViewNoPlaylistsStyles", "PlaceholderViewNoAlbumsStyles",
    "itunesStoreTableCellViewStyles", "itunesStoreTableSectionHeaderViewStyles", "SplitNavigationControllerDividerStyles",
    "NavigationBarStyles", "TableSectionHeaderViewStyles", "CollectionViewStyles", "QueueFullScreenTableCellViewStyles",
    "SearchFullScreenTableViewStyles", "SearchFullScreenTableCellViewStyles", "SearchFullScreenTableCellDetailsViewStyles",
    "SearchFullScreenTableHeaderViewStyles", "SearchFullScreenTableSectionHeaderViewStyles",
    "SearchFullScreenNavigationBarStyles", "itunesStoreFullScreenTableCellViewStyles",
    "itunesStoreFullScreenTableSectionHeaderViewStyles", "SourceSwitcherNavigationBarStyles",
    "SplitNavigationControllerNavigationBarStyles"};

/// The sets with names of their own.
const std::vector<std::string> kFixedNames = {
    "itunesStoreTableViewStyles", "searchPlaceholderViewStyles", "previewCellViewStyles", "previewCellDetailsViewStyles",
    "defaultLabelStyles", "queueFullScreenTableViewStyles", "albumsTableCellDetailsViewStyles", "tabBarStyles",
    "tabBarItemButtonStyles", "navigationBarStyles", "containerViewStyles", "navigationTitleViewStyles",
    "spotifyNowPlayingTableHeaderViewStyles", "spotifyMatchPlaceholderViewStyles",
    "spotifySessionStatusPlaceholderViewStyles", "documentsTableCellViewStyles"};

// Joins every source prefix with every suffix and adds the names that stand alone, so a suffix
// listed once is checked for each source.
std::vector<std::string> allStyleNames()
{
    std::vector<std::string> names = kFixedNames;
    for (const std::string_view prefix : VQTTheme::kSourcePrefixes)
        for (const std::string& suffix : kSuffixes) names.push_back(std::string(prefix) + suffix);
    return names;
}

/// Entries that may hold null: a look without a refresh-control or indicator colour, and the
/// search placeholder, which shows no picture.
bool mayBeNull(const std::string& set, const std::string& key)
{
    return key == "refreshControl.tintColor" || key == "activityIndicator.tintColor" ||
           (set == "searchPlaceholderViewStyles" && key == "image");
}

// The boolean is the test parameter, true for the dark look.
Ref<VQTTheme> makeTheme(bool dark)
{
    if (dark) return make<VQPellucorIOS7DarkTheme>();
    return make<VQPellucorIOS7LightTheme>();
}

class VQTThemeBothTest : public ::testing::TestWithParam<bool> {};

TEST_P(VQTThemeBothTest, EveryStyleNameResolvesToACompleteSet)
{
    const auto theme = makeTheme(GetParam());
    for (const std::string& name : allStyleNames()) {
        SCOPED_TRACE(name);
        const Value set = theme->valueForKey(Key(name));
        // Stops the test at the first name that does not resolve, since the loop below needs a
        // dictionary to walk through.
        ASSERT_TRUE(set.isDictionary());
        EXPECT_FALSE(set.asDictionary().empty());
        for (const auto& [key, value] : set.asDictionary()) {
            // The entries excused here are not required to be null, only allowed to be; the light
            // and dark looks differ in this.
            if (!mayBeNull(name, key)) {
                EXPECT_FALSE(value.isNoneOrNull()) << key;
            }
        }
    }
    // With the 38 suffixes above this comes to 4 × 38 + 5 = 157 sets. A suffix added to a look but
    // not to kSuffixes changes the count and fails here, which keeps the list complete.
    EXPECT_EQ(theme->styles().size(), 4 * kSuffixes.size() + 5);
}

TEST_P(VQTThemeBothTest, AnUnknownNameAnswersNothing)
{
    // None is the answer for a name that does not exist, as distinct from the null that an
    // existing entry may hold.
    EXPECT_TRUE(makeTheme(GetParam())->valueForKey(Key("itunesNoSuchStyles")).isNone());
}

TEST_P(VQTThemeBothTest, StatusMarksAreTintedPerSource)
{
    const auto theme = makeTheme(GetParam());
    for (const std::string_view prefix : VQTTheme::kSourcePrefixes) {
        SCOPED_TRACE(std::string(prefix));
        // The image is read below through a plain pointer into this set, so the set is kept in a
        // local for as long as that is used.
        const Value set = theme->styleSetNamed(std::string(prefix) + "TableCellDetailsViewStyles");
        const auto* queued = set.asDictionary().at("inQueueImage").as<Image>();
        ASSERT_NE(queued, nullptr);
        // The middle of the first bar of the mark carries the source's tint, opaque.
        const int x = queued->pixelWidth() / 2, y = static_cast<int>(queued->pixelHeight() * 3 / 14.0);
        // A mark 28 pixels high is sampled in row 28 × 3 / 14 = 6. Comparing the whole value
        // covers the alpha as well as the colour.
        EXPECT_EQ(queued->pixelAt(x, y), theme->tintColorForPrefix(prefix)->argb());
    }
}

TEST_P(VQTThemeBothTest, DocumentCellsAreMyMusicCellsWithAFileSizeLabel)
{
    const auto theme = makeTheme(GetParam());
    const Value cellSet = theme->styleSetNamed("itunesTableCellViewStyles");
    const Value documentSet = theme->styleSetNamed("documentsTableCellViewStyles");
    const auto& cells = cellSet.asDictionary();
    const auto& documents = documentSet.asDictionary();
    // The size fixes the difference at two further entries, and the loop below proves that the
    // rest is the same as in the My Music set.
    EXPECT_EQ(documents.size(), cells.size() + 2);
    for (const auto& [key, value] : cells) EXPECT_EQ(documents.at(key), value) << key;
    EXPECT_TRUE(documents.at("fileSizeLabel.themeableTextColor").as<Color>()->isEqual(*theme->itunesTintColor()));
}

/// All pixels of a button's picture, or none without one.
std::vector<std::uint32_t> pixelsOf(const Button& button)
{
    std::vector<std::uint32_t> pixels;
    // Pixels are collected row by row from the top, so two buttons yield equal lists only if their
    // pictures match in every place.
    if (const Ref<Image> picture = button.imageForState(ControlState::normal))
        for (int y = 0; y < picture->pixelHeight(); ++y)
            for (int x = 0; x < picture->pixelWidth(); ++x) pixels.push_back(picture->pixelAt(x, y));
    return pixels;
}

TEST_P(VQTThemeBothTest, TheBarsSourceDisplayModeAndThemeButtonsArePicturesInTheTintAtTheScreensScale)
{
    const auto theme = makeTheme(GetParam());
    struct Case {
        const char* name;
        Ref<Button> button;
        const char* label;
    };
    const std::vector<Case> cases = {{"MyMusic", theme->sourceButton(1), "Choose Library"},
                                     {"Streaming", theme->sourceButton(2), "Choose Library"},
                                     {"Videos", theme->sourceButton(3), "Choose Library"},
                                     {"History", theme->sourceButton(4), "Choose Library"},
                                     {"FullScreen", theme->displayModeButton(false), "Full Screen"},
                                     {"ExitFullScreen", theme->displayModeButton(true), "Exit Full Screen"},
                                     {"Theme", theme->themeButton(), "Theme"}};
    // Pictures measure 22 points, so their pixel size depends on the device: at a scale of 2 they
    // must be 44 pixels wide and high.
    const double scale = DeviceProfile::current().screenScale;
    // A set keeps equal pictures only once, so two buttons drawn alike would leave it smaller than
    // the list of cases.
    std::set<std::vector<std::uint32_t>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->accessibilityLabel(), c.label);
        EXPECT_TRUE(c.button->normalTitle().empty()) << "a picture, not a text";
        const Ref<Image> picture = c.button->imageForState(ControlState::normal);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixelWidth(), static_cast<int>(22 * scale));
        EXPECT_EQ(picture->pixelHeight(), static_cast<int>(22 * scale));
        EXPECT_EQ(c.button->frame().width, 30.0);   // the picture and 8 points of room
        // Every opaque pixel carries the tint; there are some, and transparent ones around them.
        int opaque = 0, clear = 0;
        for (const std::uint32_t pixel : pixelsOf(*c.button)) {
            // Pixels that are neither opaque nor fully transparent, as on smoothed edges, are left
            // out of both counts.
            if ((pixel >> 24) == 0xFF) {
                ++opaque;
                EXPECT_EQ(pixel, theme->blueTintColor()->argb());
            } else if ((pixel >> 24) == 0) {
                ++clear;
            }
        }
        EXPECT_GT(opaque, 20);
        EXPECT_GT(clear, opaque);
        pictures.insert(pixelsOf(*c.button));
    }
    EXPECT_EQ(pictures.size(), cases.size()) << "each button has a picture of its own";
    // A tag of no source shows My Music's picture.
    EXPECT_EQ(pixelsOf(*theme->sourceButton(9)), pixelsOf(*theme->sourceButton(1)));
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, VQTThemeBothTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST(VQTThemeTest, TintsAreOneObjectForTheProcess)
{
    const auto light = make<VQPellucorIOS7LightTheme>();
    const auto dark = make<VQPellucorIOS7DarkTheme>();
    // The addresses are compared and not the colours, so two equal but separate objects would
    // fail.
    EXPECT_EQ(light->spotifyTintColor().get(), dark->spotifyTintColor().get());
    EXPECT_EQ(light->historyTintColor().get(), light->historyTintColor().get());
    EXPECT_EQ(light->itunesTintColor()->argb(), 0xFFFC3159u);
    EXPECT_EQ(dark->videosTintColor()->argb(), 0xFF3A9BFCu);
}

TEST(VQTThemeTest, LightSearchSetsAreTheLightSetsWhileDarkSearchStaysLight)
{
    const auto light = make<VQPellucorIOS7LightTheme>();
    // Comparing addresses shows that both names lead to one and the same dictionary, not to equal
    // copies.
    EXPECT_EQ(&light->styleSetNamed("spotifySearchFullScreenTableViewStyles").asDictionary(),
              &light->styleSetNamed("spotifyTableViewStyles").asDictionary());
    const auto dark = make<VQPellucorIOS7DarkTheme>();
    // Held in a local because the reference taken from it is used again further down.
    const Value searchSet = dark->styleSetNamed("spotifySearchFullScreenTableViewStyles");
    const auto& search = searchSet.asDictionary();
    EXPECT_NE(&search, &dark->styleSetNamed("spotifyTableViewStyles").asDictionary());
    EXPECT_EQ(search.at("backgroundColor").as<Color>()->argb(), 0xFFFFFFFFu);
}

TEST(VQTThemeTest, RefreshControlsFollowTheLook)
{
    const auto light = make<VQPellucorIOS7LightTheme>();
    const auto dark = make<VQPellucorIOS7DarkTheme>();
    for (const std::string_view prefix : VQTTheme::kSourcePrefixes) {
        const std::string table = std::string(prefix) + "TableViewStyles", grid = std::string(prefix) + "CollectionViewStyles";
        // at() needs the key to be there, so the light look must carry the entry with a null in it
        // and may not simply leave it out.
        EXPECT_TRUE(light->styleSetNamed(table).asDictionary().at("refreshControl.tintColor").isNull());
        EXPECT_TRUE(light->styleSetNamed(grid).asDictionary().at("refreshControl.tintColor").isNull());
        EXPECT_EQ(dark->styleSetNamed(table).asDictionary().at("refreshControl.tintColor").as<Color>()->argb(), 0xFFFFFFFFu);
        EXPECT_EQ(dark->styleSetNamed(grid).asDictionary().at("refreshControl.tintColor").as<Color>()->argb(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(dark->styleSetNamed("itunesTableViewStyles").asDictionary().at("indicatorStyle").toInt64(), 2);
}

TEST(VQTThemeTest, TheSignInButtonIsTintedForEachLook)
{
    // The theme is a temporary that is released at the end of the line, so the set is read after
    // its theme is gone.
    const auto lightSet = make<VQPellucorIOS7LightTheme>()->styleSetNamed("spotifySessionStatusPlaceholderViewStyles");
    const auto darkSet = make<VQPellucorIOS7DarkTheme>()->styleSetNamed("spotifySessionStatusPlaceholderViewStyles");
    EXPECT_EQ(lightSet.asDictionary().at("actionButton.tintColor").as<Color>()->argb(), 0xFF1ED760u);
    // The dark look gives the button the colour that the tints test expects of itunesTintColor(),
    // not the one the light look uses.
    EXPECT_EQ(darkSet.asDictionary().at("actionButton.tintColor").as<Color>()->argb(), 0xFFFC3159u);
}

TEST(VQTThemeTest, TheStoreThemeTintsMyMusicBlue)
{
    const auto theme = make<VQiTunesStoreStandaloneTheme>();
    const Value set = theme->styleSetNamed("itunesTableViewStyles");
    EXPECT_EQ(set.asDictionary().at("sectionIndexColor").as<Color>()->argb(), 0xFF007AFFu);
    // Guards the other side of the change: the store theme recolours My Music but leaves this
    // source's own tint as it was.
    EXPECT_EQ(theme->styleSetNamed("spotifyTableViewStyles").asDictionary().at("sectionIndexColor").as<Color>()->argb(), 0xFF1ED760u);
}

TEST(VQTThemeTest, PreviewDetailsAreBlackOnWhiteInBothLooks)
{
    // The dark look is included on purpose, as its preview must not turn to light text on a dark
    // ground.
    for (const bool dark : {false, true}) {
        const Value preview = makeTheme(dark)->styleSetNamed("previewCellDetailsViewStyles");
        const auto& set = preview.asDictionary();
        EXPECT_EQ(set.at("titleColor").as<Color>()->argb(), 0xFF000000u);
        EXPECT_EQ(set.at("backgroundFillColor").as<Color>()->argb(), 0xFFFFFFFFu);
    }
}

/// Counts the times it became the current theme.
class CountingTheme : public VQPellucorIOS7LightTheme {
public:
    // The base class runs first, so the appearance checked in the test is really set and not
    // merely counted.
    void applyTheme() override
    {
        VQPellucorIOS7LightTheme::applyTheme();
        ++applied;
    }
    int applied = 0;
};

TEST(VQPellucorThemeManagerTest, EachSettingAppliesAndAnnouncesTheTheme)
{
    auto& manager = VQPellucorThemeManager::sharedManager();
    int notices = 0;
    // The token is declared after the counter that the callback captures by reference, so it is
    // destroyed before the counter is.
    auto token = NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, &manager,
                                                                 [&](const Notification&) { ++notices; });
    const auto theme = make<CountingTheme>();
    manager.setTheme(theme);
    // Setting the theme that is already current must apply and announce it once more, not be
    // skipped as no change.
    manager.setTheme(theme);
    EXPECT_EQ(theme->applied, 2);
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(VQTLibraryAppearance::barsDrawShadow());
    EXPECT_EQ(VQTLibraryAppearance::activityIndicatorColor()->argb(), Color::white(0.302)->argb());
    manager.setTheme(make<VQPellucorIOS7DarkTheme>());
    EXPECT_EQ(VQTLibraryAppearance::activityIndicatorColor()->argb(), 0xFFFFFFFFu);
    manager.setTheme(nullptr);
    // Two notices came from the counting theme, one from the dark look and one from clearing the
    // theme, so null is announced like any other setting.
    EXPECT_EQ(notices, 4);
    EXPECT_EQ(manager.theme(), nullptr);
}

}  // namespace
