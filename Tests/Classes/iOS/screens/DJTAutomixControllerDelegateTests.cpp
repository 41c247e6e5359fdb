// The automix alerts and the default list: every refusal of automix reaches the user as one
// alert with an "OK" button, and automix started without a list plays the music library.
#include "Classes/iOS/screens/DJTAutomixControllerDelegate.h"

#include "Classes/decks/automix/QBRampController.h"
#include "Classes/model/DJModel.h"
#include "Support/AlertViewRecorder.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::Ref;

// Looks the key up in the main table, so the expectations hold in whatever language the tests run.
std::string localized(std::string_view key) { return platform::LocalizedStrings::main().localizedString(key); }

// The fixture wires a real automix controller to a model, a ramp and defaults in a temporary
// folder, and records alerts instead of showing them. Automix is built from references to the
// members declared above it, so that order has to stay.
class DJTAutomixControllerDelegateTest : public ::testing::Test {
protected:
    DJTAutomixControllerDelegateTest()
    {
        // The member initialisers have run by now, so automix already refers to this model when it
        // is initialised.
        model->init();
        ramp->setModel(model.get());
        // The presenter is held as a raw pointer, which is why the destructor clears it before the
        // recorder goes.
        platform::AlertPresenter::installed() = alerts.get();
    }
    ~DJTAutomixControllerDelegateTest() override { platform::AlertPresenter::installed() = nullptr; }

    qbtest::TemporaryFolder folder;
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<QBRampController> ramp = platform::make<QBRampController>();
    Ref<QBAutomixController> automix = platform::make<QBAutomixController>(*model, nullptr, *ramp, *defaults);
    Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

TEST_F(DJTAutomixControllerDelegateTest, EveryRefusalIsOneAlertWithTheTextsOfItsKeys)
{
    const auto delegate = platform::make<DJTAutomixControllerDelegate>(*automix, nullptr);
    const struct {
        // A pointer to the member function lets one loop send each message; title and text are
        // keys and not the words shown.
        void (DJTAutomixControllerDelegate::*message)();
        const char* title;
        const char* text;
    } cases[] = {
        {&DJTAutomixControllerDelegate::automixHasNoTracks, "automixNoSongsInSelectedPlaylistTitle", "automixNoSongsInSelectedPlaylistMessage"},
        {&DJTAutomixControllerDelegate::automixMatchNotAvailable, "automixMatchNotAvailableTitle", "automixMatchNotAvailableMessage"},
        {&DJTAutomixControllerDelegate::automixMatchCanNotStart, "automixMatchNotAvailableTitle", "automixMatchCanNotStartMessage"},
        {&DJTAutomixControllerDelegate::automixMatchNoResults, "automixMatchNotAvailableTitle", "SpotifyMatchNoResultPlaceholder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the count of one below speaks for this message alone.
        alerts->shown.clear();
        ((*delegate).*c.message)();
        ASSERT_EQ(alerts->shown.size(), 1u);
        const platform::AlertView& alert = *alerts->shown[0];
        EXPECT_EQ(alert.title(), localized(c.title));
        // This alone would also hold if the lookup merely gave the key back on both sides; the
        // next check rules that out.
        EXPECT_EQ(alert.message(), localized(c.text));
        EXPECT_NE(alert.message(), c.text);   // the table has the text
        EXPECT_EQ(alert.cancelButtonTitle(), localized("OK"));
        EXPECT_TRUE(alert.otherButtonTitles().empty());
    }
    alerts->shown.clear();
    // An error brings its own words, which become the alert's title without a lookup.
    delegate->automixMatchError(platform::Error("The recommendations could not be fetched"));
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "The recommendations could not be fetched");
}

TEST_F(DJTAutomixControllerDelegateTest, AutomixWithoutTracksShowsTheNoSongsAlert)
{
    // Nothing here sets the delegate on automix by hand: making it with the controller is enough
    // for the refusal below to reach it.
    const auto delegate = platform::make<DJTAutomixControllerDelegate>(*automix, nullptr);
    // The list has an ID but was given no tracks, so toggling has to fail and report it once.
    automix->setPlaylistID(platform::Value(std::int64_t{7}));   // a list the user picked, empty
    EXPECT_FALSE(automix->toggleAutomix());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), localized("automixNoSongsInSelectedPlaylistTitle"));
}

TEST_F(DJTAutomixControllerDelegateTest, TheDefaultListIsEverySongOfTheMusicLibrary)
{
    // Writes two tagged files in different formats; the titles come from the tags and differ from
    // the file names, so a match below proves that the tags were read.
    for (const auto& [path, title] : std::vector<std::pair<std::string, std::string>>{{"a.flac", "Alpha"}, {"b.mp3", "Beta"}})
        qbtest::TaggedAudioFiles::write(folder.pathOf("Music/" + path), {title, "Ana", "Crates", "House", "", 2000, 1});
    const auto library = platform::make<platform::MediaLibrary>(
        platform::MediaLibrary::Configuration{folder.pathOf("Music"), folder.makeFolder("Documents"), folder.pathOf("index.sqlite")});
    library->start();
    // Waits for the library to finish its indexing, as the default list is taken from what it
    // holds at that time.
    library->waitUntilIdle();
    const auto delegate = platform::make<DJTAutomixControllerDelegate>(*automix, library);

    // False at first although the library has songs: the answer tells whether automix's current
    // list is the default one, and it turns true once that list is set.
    EXPECT_FALSE(delegate->automixHasDefaultTracks());
    delegate->automixSetDefaultTracks();
    EXPECT_TRUE(delegate->automixHasDefaultTracks());
    EXPECT_EQ(automix->playlistName(), localized("Music"));
    EXPECT_EQ(automix->playlistID().toInt64(), QBAutomixController::kAllSongsPlaylistID);
    EXPECT_EQ(automix->playlistGroupingType(), 0);
    // A set leaves the order of the tracks open, since the check is about which songs are there.
    std::set<std::string> titles;
    for (const platform::Value& item : automix->tracks())
        if (const auto* object = item.as<KWCMediaObject>()) titles.insert(object->name());
    EXPECT_EQ(titles, (std::set<std::string>{"Alpha", "Beta"}));
}

}  // namespace
