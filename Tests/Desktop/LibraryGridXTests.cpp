// A grid of album tiles in a real window of an X server the test starts itself, as a DJ meets
// the albums of a group: the group's header over tiles of artwork, titles, artists, tempi and
// keys, in the light and the dark theme; a click selects the tile under the pointer.
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "XServerTest.h"
#include "Support/DeckViewFixtures.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Point;
using platform::Rect;
using platform::Ref;
using platform::Value;

/// An album of the grid: a name, an artist, a tempo and its cover.
class Album final : public KWCMediaObject {
public:
    // The name doubles as the identifier, so albums of one grid need different names.
    Album(const std::string& name, const std::string& artist, double bpm, Ref<platform::Image> cover)
    {
        setIdentifier(name);
        setName(name);
        setAttributes(platform::ValueDictionary{{"artist", Value(artist)}, {"bpm", Value(bpm)}, {"duration", Value(2700.0)}});
        setArtworkImage(std::move(cover));
    }
};

/// A cover: two colours split on the diagonal, so the artwork's corners tell where it stands.
Ref<platform::Image> cover(std::uint32_t top, std::uint32_t bottom)
{
    // The flip maps y 0 to the bitmap's upper edge and y 148 to its lower one. The second fill
    // then paints over the first for y 0 to 74, which leaves `top` in the upper half and `bottom`
    // in the lower.
    auto context = platform::GraphicsContext::makeBitmap(148, 148);
    context->translate(0, 148);
    context->scale(1, -1);   // points, y downwards
    context->setFillColor(*platform::Color::fromARGB(bottom));
    context->fillRect({0, 0, 148, 148});
    context->setFillColor(*platform::Color::fromARGB(top));
    context->fillRect({0, 0, 148, 74});
    return context->makeImage(1.0);
}

// Feeds the grid from `albums` and notes each selection in `chosen`, which the test waits on. The
// grid gets it by plain pointer, as both data source and delegate.
class AlbumGrid final : public platform::CollectionViewDataSource, public platform::CollectionViewDelegate {
public:
    std::vector<Ref<Album>> albums;
    std::vector<platform::IndexPath> chosen;

    std::int64_t numberOfItemsInSection(platform::CollectionView&, std::int64_t) override { return static_cast<std::int64_t>(albums.size()); }
    Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override
    {
        // The cast fits the class registered under "Album"; with another class there it would give
        // null and the next line would fail.
        auto cell = platform::dynamicRefCast<VQTMediaObjectCollectionViewCell>(view.dequeueReusableCell("Album", indexPath));
        cell->setThemeStyleName(Value(std::string("itunesCollectionCellViewStyles")));
        cell->detailsView()->setThemeStyleName(Value(std::string("itunesCollectionCellDetailsViewStyles")));
        cell->contextMenuButton()->setThemeStyleName(Value(std::string("itunesCollectionCellContextMenuButtonStyles")));
        // Names the property that the album fills through setArtworkImage().
        cell->setImageKeyPath("artworkImage");
        // The row indexes `albums` unchecked and relies on numberOfItemsInSection() giving the
        // same list's size.
        cell->setMediaObject(albums[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    Ref<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string& kind,
                                                                            const platform::IndexPath& indexPath) override
    {
        auto header = platform::dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(view.dequeueReusableSupplementaryView(kind, "Header", indexPath));
        header->setThemeStyleName(Value(std::string("itunesTableHeaderViewStyles")));
        header->sortButton()->setThemeStyleName(Value(std::string("itunesSortButtonStyles")));
        header->itemCountLabel()->setText(std::to_string(albums.size()) + " Albums");
        return header;
    }
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&, std::int64_t) override
    {
        // The height counts here: 58 points of header plus the section's top inset of 10 put the
        // first line of tiles at y 68.
        return platform::Size{0, 58};
    }
    void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath& indexPath) override { chosen.push_back(indexPath); }
};

class LibraryGridXTest : public qbtest::XServerTest {
public:
    // One server serves the whole suite; its screen is larger than the 768 x 520 window, so the
    // whole grid can be seen and grabbed.
    static void SetUpTestSuite() { startServer(1024, 768); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    // The theme manager is shared by the whole process, so the theme is taken out again, even
    // after a failed assertion, lest later tests inherit it.
    void TearDown() override { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
};

// Runs the same scene once per theme: build the grid, wait for it on the screen, check the
// layout's numbers, then read real pixels and click through the X client. What depends on the
// server or on drawing is polled with turnUntil(), because it comes some turns of the loop later.
TEST_F(LibraryGridXTest, AGridOfAlbumTilesShowsTheirCoversAndTextsUnderTheGroupsHeader)
{
    const char* const names[] = {"Amber", "Basalt", "Cinder", "Delta", "Ember", "Fjord", "Granite", "Harbor"};
    const std::uint32_t colours[] = {0xFFCC3333u, 0xFF33AA55u, 0xFF3366CCu, 0xFFDD9922u, 0xFF8844AAu, 0xFF22AAAAu, 0xFF666666u, 0xFFAA3377u};
    for (const bool dark : {false, true}) {
        // Both branches are cast to the base reference, since a conditional needs one common type.
        VQPellucorThemeManager::sharedManager().setTheme(dark ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>())
                                                              : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>()));
        // Declared before the window, the grid and the host, so it is destroyed after them and
        // their pointers to it stay good.
        AlbumGrid source;
        for (int i = 0; i < 8; ++i)
            source.albums.push_back(make<Album>(names[i], i % 2 ? "Orla" : "Nova", 118.0 + 2 * i, cover(colours[i], 0xFF202020u)));
        auto window = make<platform::Window>(Rect{0, 0, 768, 520});
        auto grid = make<platform::CollectionView>(Rect{0, 0, 768, 520});
        grid->setBackgroundColor(dark ? platform::Color::white(0.1) : platform::Color::whiteColor());
        // The insets leave 768 - 46 = 722 points. Four tiles and three gaps need at least 670,
        // five would need 840, so four stand on a line. The second line starts at 68 + 217 + 10 =
        // 295 and ends at 512, inside the window's 520, so the fifth tile can be clicked without
        // scrolling.
        grid->collectionViewLayout().setItemSize({160, 217});
        grid->collectionViewLayout().setSectionInset({10, 23, 10, 23});
        grid->collectionViewLayout().setMinimumLineSpacing(10);
        grid->collectionViewLayout().setMinimumInteritemSpacing(10);
        // Both classes are registered before the data source is set, as the source dequeues by
        // these identifiers.
        grid->registerCellClass<VQTMediaObjectCollectionViewCell>("Album");
        grid->registerSupplementaryViewClass<VQTMediaGroupCollectionViewHeaderView>(platform::CollectionView::kElementKindSectionHeader, "Header");
        window->addSubview(grid);
        grid->setDelegate(&source);
        grid->setDataSource(&source);
        platform::WindowHost host(window);
        host.show();
        host.requestActivate();
        ASSERT_TRUE(turnUntil([&] { return host.isExposed() && host.framesPresented() > 0; }));
        // The client works in screen coordinates, so the window's place is asked once it is
        // exposed and added to each point by onScreen().
        const Point origin = client->originOf(host.nativeId());

        // Four tiles a line; the first tile's cover starts 6 points into the tile, under the header.
        const Rect first = grid->frameForItemAtIndexPath({0, 0});
        EXPECT_EQ(first, (Rect{23, 68, 160, 217}));
        const Rect fourth = grid->frameForItemAtIndexPath({0, 3});
        // A full line reaches the right inset, at 745: the room left over goes into the gaps,
        // which grow past their minimum of 10 to about 27 points.
        EXPECT_DOUBLE_EQ(fourth.maxX(), 768 - 23);
        const auto onScreen = [&](double x, double y) { return Point{origin.x + x, origin.y + y}; };
        // Pixels are compared without alpha, so 0xFF3366CC is looked for as 0x3366CC.
        const std::uint32_t expectedTop = colours[2] & 0xFFFFFFu;
        const Rect third = grid->frameForItemAtIndexPath({0, 2});
        // With the cover starting 6 points down, y 30 lies 24 points into it, in the upper half,
        // and y 120 lies 114 points in, in the lower. A cover drawn upside down would swap the two
        // colours and fail.
        ASSERT_TRUE(turnUntil([&] { return client->pixelAt(onScreen(third.x + 40, third.y + 30)) == expectedTop; })) << dark;
        EXPECT_EQ(client->pixelAt(onScreen(third.x + 40, third.y + 120)), 0x202020u) << dark;
        // The pictures are for a person to look at; a grab that yields nothing skips the picture
        // and does not fail the test. The theme in the name keeps the second round from
        // overwriting the first.
        if (const auto shot = client->grab({origin.x, origin.y, 768, 520}))
            qbtest::keepForInspection(*shot, std::string("album-grid-") + (dark ? "dark" : "light") + ".png");

        // A click on the second line's first tile selects it.
        const Rect fifth = grid->frameForItemAtIndexPath({0, 4});
        client->pressButton(onScreen(fifth.midX(), fifth.midY()));
        client->releaseButton(onScreen(fifth.midX(), fifth.midY()));
        // The click travels through the server before the grid hears of it. This must be an
        // assertion that stops the test, as front() on an empty list is undefined.
        ASSERT_TRUE(turnUntil([&] { return !source.chosen.empty(); })) << dark;
        EXPECT_EQ(source.chosen.front(), (platform::IndexPath{0, 4}));
        EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 4})->isSelected());
        // The selected tile stands in its 2-point border of the tint.
        EXPECT_TRUE(turnUntil([&] { return client->pixelAt(onScreen(fifth.x + 1, fifth.midY())) == 0x007AFFu; })) << dark;
        if (const auto shot = client->grab({origin.x, origin.y, 768, 520}))
            qbtest::keepForInspection(*shot, std::string("album-grid-selected-") + (dark ? "dark" : "light") + ".png");
        // Takes this round's window off the shared screen before the next theme shows its own.
        host.hide();
    }
}

}  // namespace
