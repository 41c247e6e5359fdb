/*
 * Checks the table cell of a single media object: which texts it makes of the object's name and
 * attributes, and how it follows later changes. A table of cases builds a fresh object, cell and
 * data source each time, then a second object is altered while shown and after it is let go. The
 * extended info data source is shared by the process, so it has to be set before the cell takes
 * its object.
 */
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class VQTMediaObjectCellTest : public qbtest::GuiApplicationSuite {
protected:
    // The shared data source is cleared on both sides of a test, so no tempo known to one test
    // reaches another.
    void SetUp() override { VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr); }
    void TearDown() override { VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr); }
};

TEST_F(VQTMediaObjectCellTest, ShowsTheObjectsFieldsAndFollowsItsChanges)
{
    struct Case {
        const char* name;
        ValueDictionary attributes;
        bool trackNumbers;
        std::optional<double> knownTempo;   // what the program's own data source knows
        std::string title;
        std::optional<std::string> bpm;
        bool played;
    };
    // A known tempo outranks the attribute, as 128 does over 120, and marks the object as played.
    // A known 0 is still shown as "0 BPM" but does not count as played.
    const Case cases[] = {
        {"numbered", {{"trackNumber", Value(3.0)}, {"bpm", Value(0.0)}}, true, std::nullopt, "3. Alder", "0 BPM", false},
        {"numbers off", {{"trackNumber", Value(3.0)}}, false, std::nullopt, "Alder", std::nullopt, false},
        {"no number", {{"bpm", Value(120.0)}}, true, std::nullopt, "Alder", "120 BPM", false},
        {"known tempo", {{"bpm", Value(120.0)}}, false, 128.0, "Alder", "128 BPM", true},
        {"known zero", {}, false, 0.0, "Alder", "0 BPM", false},
    };
    for (const Case& c : cases) {
        auto info = make<qbtest::TestExtendedInfoDataSource>();
        if (c.knownTempo) info->bpms["a"] = Value(*c.knownTempo);
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(info);
        auto object = qbtest::makeObject("a");
        object->setName("Alder");
        ValueDictionary attributes = c.attributes;
        attributes["artist"] = Value(std::string("Ana"));
        // The attributes are complete before the cell gets the object, so these cases test the
        // first filling and not the following of changes.
        object->setAttributes(attributes);
        auto cell = make<VQTMediaObjectCell>("object");
        cell->setDisplayTrackNumber(c.trackNumbers);
        cell->setMediaObject(object);
        const auto details = cell->detailsView();
        EXPECT_EQ(details->title(), std::optional<std::string>(c.title)) << c.name;
        EXPECT_EQ(details->artist(), std::optional<std::string>("Ana")) << c.name;
        EXPECT_EQ(details->bpm(), c.bpm) << c.name;
        EXPECT_EQ(details->key(), std::optional<std::string>("")) << c.name;   // none known
        EXPECT_EQ(cell->played(), c.played) << c.name;
        EXPECT_TRUE(cell->isEnabled()) << c.name;
    }

    auto object = qbtest::makeObject("b");
    object->setName("Birch");
    object->setAttributes(ValueDictionary{{"artist", Value(std::string(""))}});
    auto cell = make<VQTMediaObjectCell>("object");
    cell->setMediaObject(object);
    EXPECT_FALSE(cell->detailsView()->artist()) << "an empty artist shows none";
    object->setName("Cedar");
    EXPECT_EQ(cell->detailsView()->title(), std::optional<std::string>("Cedar"));
    object->setAttributes(ValueDictionary{{"artist", Value(std::string("Ben"))}});
    EXPECT_EQ(cell->detailsView()->artist(), std::optional<std::string>("Ben"));
    // The rename after this line must not bring a title back to the emptied cell.
    cell->setMediaObject(nullptr);
    object->setName("Dogwood");
    EXPECT_FALSE(cell->detailsView()->title());
}

}  // namespace
