/*
 * Lays out and paints a track row from the texts, flags and images its owner has set. `drawRect`
 * has `drawingRects` work out the places, then paints artwork, texts and marks into them. Both
 * take fonts and colours from the same attribute methods, so a text is measured as it will be
 * drawn. The layout choice is worked out again from the current bounds at each use, not stored.
 * Setters defined here ask for a redraw; those written inline in the header just store their
 * value.
 */
#include "Pellucor/look/VQMediaObjectDetailsView.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/Window.h"

#include <cmath>

using platform::Color;
using platform::Image;
using platform::Rect;
using platform::Ref;
using platform::ValueDictionary;

namespace {

/// `image`'s size centred in `slot`, both offsets rounded down.
Rect centredImage(const Ref<Image>& image, const Rect& slot)
{
    // A null image counts as size zero. An image in a zero slot still gives a rectangle that is
    // not zero: 20 by 20 gives {-10, -10, 20, 20}. So the flag tests in `drawRect`, not the
    // rectangle tests, keep an unset mark off the screen.
    const platform::Size size = image ? image->size() : platform::Size{};
    return {slot.x + std::floor((slot.width - size.width) / 2), slot.y + std::floor((slot.height - size.height) / 2), size.width,
            size.height};
}

// Compares position as well as size, so an empty rectangle away from the origin does not count as
// zero.
bool isZero(const Rect& rect) { return rect == Rect{}; }

/// The leftmost of the rectangles that are not zero; zero when all are.
Rect leftmost(std::initializer_list<Rect> rects)
{
    Rect found;
    // Zero rectangles are skipped because their x of 0 would otherwise win over real places. On
    // equal x the earlier one in the list stays.
    for (const Rect& rect : rects)
        if (!isZero(rect) && (isZero(found) || rect.x < found.x)) found = rect;
    return found;
}

}  // namespace

const platform::ClassInfo& VQMediaObjectDetailsView::staticClassInfo()
{
    using V = VQMediaObjectDetailsView;
    // Built once, on the first call. The strings are the names the theme sets values by, so
    // renaming one cuts it off from its value.
    static const auto info = platform::ClassInfo::describe<V>("VQMediaObjectDetailsView", VQMediaDetailsView::staticClassInfo())
                                 .property("artistColor", &V::artistColor, &V::setArtistColor)
                                 .property("artistFont", &V::artistFont, &V::setArtistFont)
                                 .property("artistFullScreenColor", &V::artistFullScreenColor, &V::setArtistFullScreenColor)
                                 .property("artistFullScreenFont", &V::artistFullScreenFont, &V::setArtistFullScreenFont)
                                 .property("bpmColor", &V::bpmColor, &V::setBpmColor)
                                 .property("bpmFont", &V::bpmFont, &V::setBpmFont)
                                 .property("bpmFullScreenColor", &V::bpmFullScreenColor, &V::setBpmFullScreenColor)
                                 .property("bpmFullScreenFont", &V::bpmFullScreenFont, &V::setBpmFullScreenFont)
                                 .property("durationColor", &V::durationColor, &V::setDurationColor)
                                 .property("durationFont", &V::durationFont, &V::setDurationFont)
                                 .property("keyColor", &V::keyColor, &V::setKeyColor)
                                 .property("keyHighlightColor", &V::keyHighlightColor, &V::setKeyHighlightColor)
                                 .property("keyFont", &V::keyFont, &V::setKeyFont)
                                 .property("placeholderArtworkImage", &V::placeholderArtworkImage, &V::setPlaceholderArtworkImage)
                                 .property("inQueueImage", &V::inQueueImage, &V::setInQueueImage)
                                 .property("inHistoryImage", &V::inHistoryImage, &V::setInHistoryImage)
                                 .property("explicitContentImage", &V::explicitContentImage, &V::setExplicitContentImage)
                                 .property("explicitContentCompactImage", &V::explicitContentCompactImage, &V::setExplicitContentCompactImage);
    return info;
}

QB_REGISTER_CLASS(VQMediaObjectDetailsView);

std::string VQMediaObjectDetailsView::accessibilitySummary() const
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    std::string label;
    // Skips an empty part before writing the separator, so missing texts leave no stray commas:
    // title "Song", no artist and tempo "120 BPM" give "Song, 120 BPM".
    const auto add = [&label](const std::string& part) {
        if (part.empty()) return;
        if (!label.empty()) label += ", ";
        label += part;
    };
    if (!isEnabled()) add(strings.localizedString("Not available"));
    add(title().value_or(std::string()));
    add(artist().value_or(std::string()));
    add(duration().value_or(std::string()));
    add(bpm().value_or(std::string()));
    add(accessibleKey());
    if (explicitContent()) add(strings.localizedString("Explicit"));
    if (isInHistory()) add(strings.localizedString("Has been played"));
    return label;
}

void VQMediaObjectDetailsView::clearTexts()
{
    setTitle(std::nullopt);
    setArtist(std::nullopt);
    setDuration(std::nullopt);
    setBpm(std::nullopt);
    // The key becomes an empty text, not none. `drawingRects` asks just whether a key is set, so a
    // compact row that shows keys still gives up its key column after this.
    setKey(std::string());
    setAccessibleKey({});
}

// The flag changes the layout too: the mark takes 22 points from the left of the title, so the
// redraw also moves the title.
void VQMediaObjectDetailsView::setInQueue(bool inQueue)
{
    _inQueue = inQueue;
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setInHistory(bool inHistory)
{
    _inHistory = inHistory;
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setArtistColor(Ref<Color> color)
{
    _artistColor = std::move(color);
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setBpmColor(Ref<Color> color)
{
    _bpmColor = std::move(color);
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setDurationColor(Ref<Color> color)
{
    _durationColor = std::move(color);
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setInQueueImage(Ref<Image> image)
{
    _inQueueImage = std::move(image);
    setNeedsDisplay();
}

void VQMediaObjectDetailsView::setInHistoryImage(Ref<Image> image)
{
    _inHistoryImage = std::move(image);
    setNeedsDisplay();
}

bool VQMediaObjectDetailsView::isFullScreen() const
{
    const double width = bounds().width;
    if (platform::DeviceProfile::current().isTablet())
        return platform::horizontalSizeClassOf(*this) != platform::UserInterfaceSizeClass::compact && width >= 320;
    // Landscape is judged by the window, since a row is usually wider than it is high. Until the
    // view is in a window its own bounds stand in, so a 375 by 44 row then answers true.
    const Ref<platform::Window> shown = window();
    const Rect screen = shown ? shown->bounds() : bounds();
    return screen.width > screen.height && width > 320;
}

bool VQMediaObjectDetailsView::displaysKey() const
{
    if (_alwaysDisplayKey) return true;
    // Asked at each call, so a source that appears or changes is followed at the next layout.
    // Without a source the key stays hidden unless the owner forces it.
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return info && info->isKeySupported();
}

// The widest case is tested first. The key adds 20 points in the two wider cases and 40 in the
// narrowest: a compact view 375 wide with keys gets 165, one 320 wide without keys gets 60.
double VQMediaObjectDetailsView::metadataGridWidth() const
{
    const bool key = displaysKey();
    const double width = bounds().width;
    if (width > 1000) return key ? 250 : 230;
    if (platform::horizontalSizeClassOf(*this) == platform::UserInterfaceSizeClass::regular || width > 320) return key ? 165 : 145;
    return key ? 100 : 60;
}

ValueDictionary VQMediaObjectDetailsView::artistAttributes() const
{
    const bool fullScreen = isFullScreen();
    // The full-screen colour applies when the layout is full screen, one is set and no state
    // colour is in force; otherwise the ordinary colour is passed on. The font follows the layout
    // alone.
    const Ref<Color> color = !hasStateColor() && fullScreen && _artistFullScreenColor ? _artistFullScreenColor : _artistColor;
    return attributes(fullScreen ? _artistFullScreenFont : _artistFont, color);
}

ValueDictionary VQMediaObjectDetailsView::bpmAttributes() const
{
    const bool fullScreen = isFullScreen();
    const Ref<Color> color = !hasStateColor() && fullScreen && _bpmFullScreenColor ? _bpmFullScreenColor : _bpmColor;
    return attributes(fullScreen ? _bpmFullScreenFont : _bpmFont, color);
}

ValueDictionary VQMediaObjectDetailsView::durationAttributes() const
{
    return attributes(_durationFont, _durationColor);
}

ValueDictionary VQMediaObjectDetailsView::keyAttributes() const
{
    // The highlight gives way to a state colour, and falls back to the ordinary key colour when no
    // highlight colour is set.
    return attributes(_keyFont, !hasStateColor() && _highlightKey && _keyHighlightColor ? _keyHighlightColor : _keyColor);
}

// May answer a null image. Layout and drawing must pass the same `fullScreen` value, or the mark
// is drawn in a place sized for the other image.
const Ref<Image>& VQMediaObjectDetailsView::explicitImage(bool fullScreen) const
{
    return fullScreen ? _explicitContentImage : _explicitContentCompactImage;
}

// Cuts the row from the outside in: artwork at the left, the grid at the right, title and artist
// in what is left. `divide` returns the strip it cuts and shrinks the rectangle it is given, so
// the order of the cuts decides the places. The grid must be finished before the title, because
// the compact title ends where the grid's texts begin.
void VQMediaObjectDetailsView::drawingRects(Rects& rects) const
{
    const Rect box = bounds();
    const double W = box.width;
    const double H = box.height;
    const bool F = isFullScreen();
    const bool showsKey = displaysKey();
    const double shift = insetColor() ? 1 : 2;

    Rect work = box;
    if (_displayArtworkImage) {
        rects.artwork = divide(work, 40, Edge::left);
        rects.artwork.height = 40;
        // Rounded up to a whole point: a row 45 high puts the artwork at 3, one 44 high at 2.
        rects.artwork.y = std::ceil((H - 40) / 2);
    } else {
        rects.artwork = {};
    }

    Rect grid;
    // A compact row being edited has no grid. Its tempo, duration and key places then keep what
    // the caller passed in.
    if (F || !isEditing()) grid = divide(work, metadataGridWidth(), Edge::right);
    Rect text = work;

    if (!isZero(grid)) {
        Rect rest = grid;
        if (_bpm) {
            // Full screen cuts columns from the right: tempo, then key, and duration keeps the
            // rest. At width 800 with keys, 165 splits into 65, 35 and 65; at 1024, 250 splits
            // into about 83, 67 and 100. Compact gives the tempo the lower half and leaves the
            // upper half to key and duration.
            const Rect column = F ? divide(rest, W > 1000 ? grid.width / 3 : 65, Edge::right) : divide(rest, H / 2, Edge::bottom);
            Rect bpm = measure(*_bpm, bpmAttributes(), column);
            if (F) {
                centreVertically(bpm, column);
                bpm.x = column.x + 3;
            } else {
                bpm.x = column.maxX() - bpm.width;
                centreVertically(bpm, column);
                bpm.y -= shift;
            }
            rects.bpm = bpm;
        }
        Rect keyColumn;
        if (showsKey) {
            // Full screen reserves the key column even for a row without a key; compact does so
            // just when a key is set.
            if (F)
                keyColumn = divide(rest, W > 1000 ? rest.width / 2.5 : 35, Edge::right);
            else if (_key)
                keyColumn = divide(rest, 37, Edge::left);
        }
        // Below the tempo, a text's bottom sits on the middle line (2 lower with an inset line).
        const auto placeBesideTempo = [&](Rect& rect, const Rect& area) {
            if (_bpm) {
                // With a row 44 high, the upper half ends at 22, so a text 15 high starts at 7, or
                // at 9 with an inset line. Without a tempo the area is the full height and the
                // text is centred in it.
                rect.y = area.maxY() - rect.height + (insetColor() ? 2 : 0);
            } else {
                centreVertically(rect, area);
            }
        };
        // A missing duration is measured as an empty text, because the compact key is placed from
        // this rectangle.
        Rect duration = measure(_duration.value_or(std::string()), durationAttributes(), rest);
        if (F) {
            centreVertically(duration, rest);
            duration.x = rest.x + 3;
        } else {
            placeBesideTempo(duration, rest);
            duration.x = rest.maxX() - duration.width;
        }
        rects.duration = duration;
        // Cleared first, because the compact title's limit below tests whether a key was placed.
        rects.key = {};
        if (showsKey && _key) {
            Rect key = measure(*_key, keyAttributes(), keyColumn);
            if (F) {
                centreVertically(key, keyColumn);
                key.x = keyColumn.x + 3;
            } else {
                placeBesideTempo(key, keyColumn);
                // Follows the duration text, not the key column's own edge: a duration starting at
                // 340 and a key 20 wide put the key at 315.
                key.x = duration.x - key.width - 5;
            }
            rects.key = key;
        }
    }

    // A gap between artwork and title, dropped when there is no artwork.
    if (!isZero(rects.artwork)) divide(text, 14, Edge::left);

    Rect titleArea = text;
    Rect artistArea;
    if (F) {
        if (_artist) {
            // Title and artist share the width 60 to 40, or equally above 1000 points: 500 points
            // give 300 and 200. Without an artist the title keeps it all.
            titleArea = divide(text, text.width * (W > 1000 ? 0.5 : 0.6), Edge::left);
            artistArea = text;
        }
    } else {
        // Finds the grid text the title must stop before. A placed key lies left of the duration,
        // so the duration need not be compared with it. With the key at 315, the tempo at 310 and
        // the text starting at 54, the width becomes 310 - 3 - 54 = 253.
        const Rect reference = showsKey ? (isZero(rects.key) && isZero(rects.bpm) ? rects.duration : leftmost({rects.key, rects.bpm}))
                                        : leftmost({rects.duration, rects.bpm});
        if (!isZero(reference)) text.width = reference.x - 3 - text.x;
        titleArea = text;
        if (_artist) {
            titleArea = divide(text, H / 2, Edge::top);
            artistArea = text;
        }
    }

    Rect titleRest = titleArea;
    // Marks and the explicit slot are cut off before the title is measured, so the title gets just
    // the space between them. Each flag takes 22 points whether or not its image is set.
    Rect marks = divide(titleRest, 22.0 * ((_inQueue ? 1 : 0) + (_inHistory ? 1 : 0)), Edge::left);
    Rect explicitSlot;
    if (_explicitContent) {
        const Ref<Image>& image = explicitImage(F);
        explicitSlot = divide(titleRest, (image ? image->size().width : 0) + 10, Edge::right);
    }
    Rect title = measure(this->title().value_or(std::string()), titleAttributes(), titleRest);
    // A title alone, or beside its artist, is centred. Stacked over an artist, it rests its bottom
    // on the middle line, level with the duration above a tempo.
    if (F || !_artist) {
        centreVertically(title, titleArea);
    } else {
        title.y = titleArea.maxY() - title.height + (insetColor() ? 2 : 0);
    }
    rects.title = title;

    if (_artist) {
        if (F) {
            const Rect area{artistArea.x + 5, artistArea.y, artistArea.width - 10, artistArea.height};
            Rect artist = measure(*_artist, artistAttributes(), area);
            centreVertically(artist, area);
            rects.artist = artist;
        } else {
            Rect artist = measure(*_artist, artistAttributes(), artistArea);
            if (insetColor()) artist.y += 1;
            rects.artist = artist;
        }
    }

    Rect queueSlot;
    Rect historySlot;
    // With both marks the history mark is on the left and the queue mark next to the title, 22
    // points each.
    if (_inQueue && _inHistory) {
        queueSlot = divide(marks, marks.width / 2, Edge::right);
        historySlot = marks;
    } else if (_inQueue) {
        queueSlot = marks;
    } else if (_inHistory) {
        historySlot = marks;
    }
    rects.queue = centredImage(_inQueueImage, queueSlot);
    rects.history = centredImage(_inHistoryImage, historySlot);
    rects.explicitContent = centredImage(explicitImage(F), explicitSlot);
    // Lowers the marks towards the stacked title, which sits at the bottom of its half. Unset
    // marks move too, so their rectangles are no longer zero.
    if (!F && _artist)
        for (Rect* mark : {&rects.queue, &rects.history, &rects.explicitContent}) mark->y += 4;
}

void VQMediaObjectDetailsView::drawRect(platform::GraphicsContext& context, const Rect&)
{
    drawBackgroundFill(context, true);
    Rects rects;
    // `rects` starts out zero, so a place the layout leaves alone fails the tests below and is not
    // drawn.
    drawingRects(rects);
    const bool fullScreen = isFullScreen();

    if (_displayArtworkImage && !isZero(rects.artwork)) {
        // The track's own artwork comes first, then the placeholder if allowed. With neither,
        // nothing is drawn but the square stays reserved.
        const Ref<Image> image = _artworkImage && !_artworkImage->isEmpty()                                ? _artworkImage
                                 : _usePlaceholderArtwork && _placeholderArtworkImage ? _placeholderArtworkImage
                                                                                      : nullptr;
        if (image) {
            // The saved state keeps the fading of a disabled row's artwork from reaching the texts
            // and marks.
            context.saveState();
            context.setAlpha(isEnabled() ? 1.0 : 0.3);
            context.drawImageInRect(*image, rects.artwork);
            context.restoreState();
        }
    }

    // The shadow is for the texts; restoring the state before the marks keeps it off them.
    context.saveState();
    setTextShadow(context);
    if (_bpm && !isZero(rects.bpm)) drawText(context, *_bpm, bpmAttributes(), rects.bpm);
    if (_duration && !isZero(rects.duration)) drawText(context, *_duration, durationAttributes(), rects.duration);
    if (_key && !isZero(rects.key)) drawText(context, *_key, keyAttributes(), rects.key);
    if (title()) drawText(context, *title(), titleAttributes(), rects.title);
    if (_artist && !isZero(rects.artist)) drawText(context, *_artist, artistAttributes(), rects.artist);
    context.restoreState();

    if (_inQueue && _inQueueImage && !isZero(rects.queue)) context.drawImageInRect(*_inQueueImage, rects.queue);
    if (_inHistory && _inHistoryImage && !isZero(rects.history)) context.drawImageInRect(*_inHistoryImage, rects.history);
    if (const Ref<Image>& mark = explicitImage(fullScreen); _explicitContent && mark && !isZero(rects.explicitContent))
        context.drawImageInRect(*mark, rects.explicitContent);
}
