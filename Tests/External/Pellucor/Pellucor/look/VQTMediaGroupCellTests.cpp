/*
 * Checks the table cell of a media group by driving it through its setters and reading back its
 * title, image and frames. One test runs a group through the cell: change announcements must reach
 * it while the group is set and stop once the group is replaced by null. The other lays out a cell
 * without a group at two indentation levels.
 */
#include "Pellucor/look/VQTMediaGroupCell.h"
#include "Pellucor/model/KWCMutableMediaGroup.h"

#include "Platform/UI/Image.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// A group with a picture of its own, announced when it changes.
class PicturedGroup : public KWCMutableMediaGroup {
public:
    Ref<Image> smallImage() override { return picture; }
    void setPicture(Ref<Image> image)
    {
        willChangeValueForKey(kSmallImage);
        // The store stands between the two announcements, so whoever reads smallImage() on the
        // second one gets the new picture.
        picture = std::move(image);
        didChangeValueForKey(kSmallImage);
    }
    Ref<Image> picture;
};

class VQTMediaGroupCellTest : public qbtest::GuiApplicationSuite {};

TEST_F(VQTMediaGroupCellTest, ShowsTheGroupsNameAndPictureOrThePlaceholder)
{
    auto group = make<PicturedGroup>();
    group->setName("Warm-up");
    auto cell = make<VQTMediaGroupCell>("group");
    cell->setFrame({0, 0, 320, 58});
    const auto placeholder = Image::filled(40, 40, 0xFF808080u);
    const auto touched = Image::filled(40, 40, 0xFFFFFFFFu);
    cell->setImage(placeholder);
    cell->setHighlightedImage(touched);
    cell->setMediaGroup(group);
    EXPECT_EQ(cell->detailsView()->title(), std::optional<std::string>("Warm-up"));
    EXPECT_EQ(cell->imageView()->image().get(), placeholder.get());
    // Highlighting and selecting are tried one after the other, each undone before the next,
    // because either alone must bring up the touched picture.
    cell->setHighlighted(true);
    EXPECT_EQ(cell->imageView()->image().get(), touched.get());
    cell->setHighlighted(false);
    cell->setSelected(true, false);
    EXPECT_EQ(cell->imageView()->image().get(), touched.get());
    cell->setSelected(false, false);
    EXPECT_EQ(cell->imageView()->image().get(), placeholder.get());

    // The group's own picture and name follow their changes; a picture of no size counts as none.
    group->setPicture(Image::filled(0, 0, 0));
    EXPECT_EQ(cell->imageView()->image().get(), placeholder.get());
    const auto cover = Image::filled(58, 58, 0xFF3366CCu);
    group->setPicture(cover);
    EXPECT_EQ(cell->imageView()->image().get(), cover.get());
    group->setName("Peak time");
    EXPECT_EQ(cell->detailsView()->title(), std::optional<std::string>("Peak time"));

    // A group no longer shown changes nothing.
    cell->setMediaGroup(nullptr);
    EXPECT_FALSE(cell->detailsView()->title());
    group->setName("Closing");
    EXPECT_FALSE(cell->detailsView()->title());
}

TEST_F(VQTMediaGroupCellTest, ThePictureStands8InAndTheNameAfterIt)
{
    auto cell = make<VQTMediaGroupCell>("group");
    cell->setFrame({0, 0, 320, 58});
    cell->setImage(Image::filled(40, 40, 0xFF808080u));
    for (const int level : {0, 2}) {
        cell->setIndentationLevel(level);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        const double x = level * 5.0 + 8;
        // Level 2 gives x = 2 × 5 + 8 = 18, so the details start at 18 + 40 + 8 = 66 and take the
        // remaining 254 of the 320 points.
        EXPECT_EQ(cell->imageView()->frame(), (Rect{x, 9, 40, 40})) << level;
        EXPECT_EQ(cell->detailsView()->frame(), (Rect{x + 48, 0, 320 - (x + 48), 57})) << level;
    }
    EXPECT_DOUBLE_EQ(cell->imageView()->layer()->cornerRadius(), 5);
    EXPECT_TRUE(cell->imageView()->clipsToBounds());
}

}  // namespace
