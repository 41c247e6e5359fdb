/*
 * Checks the copy and load actions that a library cell offers in its edit menu. The fixture
 * installs a recording loader as the application's song loader; the cell is given an item, is
 * asked which actions it can perform, and then performs them by name. The results are read from
 * the recorder and, for a failed copy, from the captured log.
 */
#include "Classes/iOS/kit/DJTAudioItemCell.h"

#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

namespace {

using platform::make;

class Item final : public QBLibraryItem {
public:
    Item(std::string path, bool canLoad) : _path(std::move(path)), _canLoad(canLoad) {}
    std::string path() const override { return _path; }
    bool canLoad() const override { return _canLoad; }

private:
    std::string _path;
    bool _canLoad;
};

/// Records the copies and loads it is asked for.
class RecordingLoader final : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string& path) override
    {
        copies.push_back(path);
        return copySucceeds;
    }
    // The deck is kept as a plain address, enough to compare which deck was meant; the recorder
    // neither uses nor owns it.
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                 bool showingErrors) override
    {
        loads.push_back({mediaObject, &turntable, showingErrors});
    }
    struct Load {
        platform::Value mediaObject;
        Turntable* turntable;
        bool showingErrors;
    };
    bool copySucceeds = true;
    std::vector<std::string> copies;
    std::vector<Load> loads;
};

class DJTAudioItemCellTest : public ::testing::Test {
protected:
    DJTAudioItemCellTest() { QBSongLoaderCommands::applicationLoader() = loader.get(); }
    // The application's loader outlives a single case, so it is reset here before the recorder
    // goes with the fixture.
    ~DJTAudioItemCellTest() override { QBSongLoaderCommands::applicationLoader() = nullptr; }

    platform::Ref<DJTAudioItemCell> cell = make<DJTAudioItemCell>("audio");
    platform::Ref<RecordingLoader> loader = make<RecordingLoader>();
};

// One row of the offer table. Without an item canLoad is not used, since no item is made to carry
// it.
struct OfferCase {
    bool hasItem;
    bool canLoad;
    bool offersCopy, offersLoad;
};

class DJTAudioItemCellOfferTest : public DJTAudioItemCellTest, public ::testing::WithParamInterface<OfferCase> {};

// An item that cannot be loaded can still be copied, and an action the cell does not know is
// refused even with a loadable item.
TEST_P(DJTAudioItemCellOfferTest, OffersCopyWithAnItemAndLoadWhenItCanLoad)
{
    if (GetParam().hasItem) cell->setLibraryItem(make<Item>("/rec/Mix 1.m4a", GetParam().canLoad));
    EXPECT_TRUE(cell->canBecomeFirstResponder());
    EXPECT_EQ(cell->canPerformAction("copy:", nullptr), GetParam().offersCopy);
    EXPECT_EQ(cell->canPerformAction("load:", nullptr), GetParam().offersLoad);
    EXPECT_FALSE(cell->canPerformAction("delete:", nullptr));
}

INSTANTIATE_TEST_SUITE_P(Items, DJTAudioItemCellOfferTest,
                         ::testing::Values(OfferCase{false, false, false, false}, OfferCase{true, false, true, false},
                                           OfferCase{true, true, true, true}));

TEST_F(DJTAudioItemCellTest, CopyHandsTheFileToTheSongLoaderAndLogsAFailure)
{
    cell->setLibraryItem(make<Item>("/rec/Mix 1.m4a", true));
    const platform::LogCapture log;
    cell->performAction("copy:", nullptr);
    EXPECT_EQ(loader->copies, (std::vector<std::string>{"/rec/Mix 1.m4a"}));
    EXPECT_FALSE(log.contains("Error copying audio."));

    loader->copySucceeds = false;
    cell->performAction("copy:", nullptr);
    EXPECT_EQ(log.count("Error copying audio."), 1u);

    // Only the fixture's reference is dropped; the application's loader is not reset by hand. The
    // case therefore relies on that entry not keeping the recorder alive. The log count is
    // cumulative, so this second failure brings it to 2.
    loader = nullptr;   // no song loader: the copy fails the same way
    cell->performAction("copy:", nullptr);
    EXPECT_EQ(log.count("Error copying audio."), 2u);
}

TEST_F(DJTAudioItemCellTest, LoadPutsTheFileOnTheDeckThatIsNotActiveShowingErrors)
{
    cell->setLibraryItem(make<Item>("/rec/Mix 1.m4a", true));
    cell->performAction("load:", nullptr);
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0].mediaObject, platform::Value(platform::URL::fileURL("/rec/Mix 1.m4a")));
    EXPECT_EQ(loader->loads[0].turntable, DJModel::sharedDJModel().inactiveTurntable().get());
    // If both sides were null the comparison above would pass, so the deck is also required to
    // exist.
    EXPECT_NE(loader->loads[0].turntable, nullptr);
    EXPECT_TRUE(loader->loads[0].showingErrors);
}

}  // namespace
