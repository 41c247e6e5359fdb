/*
 * Hands out pictures by name, taking the one `platform::Image::named` finds and otherwise drawing
 * it in code. A table built on the first fallback lookup maps each drawable name to a size in
 * points and a painter. `draw` makes a bitmap at the screen's scale, turns it into a top-left
 * space of points with black as the starting colour, and runs the painter there. Finished drawings
 * are kept per name and scale, so a painter runs again only for a new scale or after a failed
 * draw. Painters place nearly everything as fractions of the side, which lets one painter serve
 * several sizes. Tinted pictures take the same path and are coloured at the end.
 */
#include "Pellucor/look/VQTThemeImages.h"

#include "Pellucor/look/VQTImageExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

using platform::Color;
using platform::GraphicsContext;
using platform::Path;
using platform::Rect;

/// The side of a tab's picture and of a source's picture in the chooser, in points.
constexpr double kTabSide = 22.0;
constexpr double kSourceSide = 30.0;

/// Draws into a space of `side` points with the origin at the top-left, y downwards.
using Painter = std::function<void(GraphicsContext&, double side)>;

// One table entry: the size in points and the painter that fills it. Width and height are equal in
// every entry, and they must stay so, because `draw` passes the width alone to the painter as its
// side.
struct DrawnImage {
    double width;
    double height;
    Painter paint;
};

void paintBars(GraphicsContext& context, double side, int bars)
{
    // Bars and spaces share one height, with a space above the first bar and below the last, hence
    // 2 * bars + 1 slots. Three bars in 22 points give slots of 22 / 7 = 3.14, with bars starting
    // at 3.14, 9.43 and 15.71.
    const double gap = side / (2 * bars + 1);
    for (int bar = 0; bar < bars; ++bar) context.fillPath(Path::roundedRect({side * 0.12, gap * (2 * bar + 1), side * 0.76, gap}, gap * 0.5));
}

void paintCheck(GraphicsContext& context, double side)
{
    Path check;
    check.moveTo({side * 0.18, side * 0.52});
    check.lineTo({side * 0.42, side * 0.76});
    check.lineTo({side * 0.84, side * 0.26});
    context.setLineWidth(side * 0.16);
    // Round caps reach half a line width past each end, 0.08 of the side, so the mark spans about
    // 0.10 to 0.92 across and stays inside the square.
    context.setRoundLineCaps(true);
    context.strokePath(check);
}

void paintDots(GraphicsContext& context, double side)
{
    const double dot = side * 0.16;
    // The dots start at 0.17, 0.42 and 0.67 of the side and the last ends at 0.83, which leaves
    // 0.17 free on both sides.
    for (int index = 0; index < 3; ++index)
        context.fillEllipse({side * 0.17 + index * side * 0.25, (side - dot) * 0.5, dot, dot});
}

// Covers the whole square with `ground`, then draws rings and a centre spot in `groove`. It sets
// both colours itself, so it doesn't depend on the black that `draw` starts with.
void paintRecord(GraphicsContext& context, double side, const Color& ground, const Color& groove)
{
    context.setFillColor(ground);
    context.fillRect({0, 0, side, side});
    context.setStrokeColor(groove);
    // The line is 1.32 points wide at a side of 44 and 4.8 at 160; the floor of one point takes
    // over below a side of about 33.
    context.setLineWidth(std::max(1.0, side * 0.03));
    // Each value is a radius as a fraction of the side. For 0.36 the box starts at 0.14 and is
    // 0.72 wide, which centres the ring.
    for (const double ring : {0.36, 0.27, 0.18}) context.strokePath(Path::ellipse({side * (0.5 - ring), side * (0.5 - ring), side * ring * 2, side * ring * 2}));
    context.setFillColor(groove);
    context.fillEllipse({side * 0.44, side * 0.44, side * 0.12, side * 0.12});
}

void fillTriangle(GraphicsContext& context, platform::Point a, platform::Point b, platform::Point c)
{
    Path triangle;
    triangle.moveTo(a);
    triangle.lineTo(b);
    triangle.lineTo(c);
    triangle.closeSubpath();
    context.fillPath(triangle);
}

void paintPlay(GraphicsContext& context, double side, const Color& ground, const Color& mark)
{
    context.setFillColor(ground);
    // With a clear ground this fill leaves the pixels beneath as they were, so the same painter
    // gives either a full tile or a bare play mark.
    context.fillRect({0, 0, side, side});
    context.setFillColor(mark);
    fillTriangle(context, {side * 0.38, side * 0.3}, {side * 0.72, side * 0.5}, {side * 0.38, side * 0.7});
}

/// An empty list's picture: a ring with a mark inside, in a quiet grey.
void paintEmpty(GraphicsContext& context, double side, const Painter& inside)
{
    const auto grey = Color::white(0.55);
    // Both colours are set before `inside` runs, so a mark that sets no colour of its own comes
    // out in the same grey as the ring.
    context.setStrokeColor(*grey);
    context.setFillColor(*grey);
    context.setLineWidth(side * 0.04);
    context.strokePath(Path::ellipse({side * 0.06, side * 0.06, side * 0.88, side * 0.88}));
    // The mark gets its own space of 0.44 of the side, moved in by 0.28, and 0.28 + 0.44 + 0.28 =
    // 1 keeps it centred. At 64 points it paints into a side of 28.16. Restoring the state undoes
    // the move and whatever graphics state the mark changed.
    context.saveState();
    context.translate(side * 0.28, side * 0.28);
    inside(context, side * 0.44);
    context.restoreState();
}

/// The queue mark with a plus at its lower right: add to the queue.
void paintAddToQueue(GraphicsContext& context, double side)
{
    const double bar = side * 0.12;
    for (const double y : {0.2, 0.42}) context.fillPath(Path::roundedRect({side * 0.08, side * y, side * 0.84, bar}, bar * 0.5));
    // The third bar stops at half the side, where the upper two run on to 0.92, to leave the lower
    // right free for the plus.
    context.fillPath(Path::roundedRect({side * 0.08, side * 0.64, side * 0.42, bar}, bar * 0.5));
    context.fillRect({side * 0.6, side * 0.7 - bar * 0.5 - side * 0.12, bar, side * 0.36});
    context.fillRect({side * 0.48 + bar * 0.5, side * 0.64, side * 0.36, bar});
}

/// The preview player's pictures, drawn as templates in the button's tint.
void addPlayerImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    table["icon-play"] = {22, 22, [](GraphicsContext& c, double s) { paintPlay(c, s, *Color::clearColor(), *Color::blackColor()); }};
    table["icon-pause"] = {22, 22, [](GraphicsContext& c, double s) {
        for (const double x : {0.27, 0.55}) c.fillPath(Path::roundedRect({s * x, s * 0.22, s * 0.18, s * 0.56}, s * 0.04));
    }};
    table["icon-add-to-queue"] = {22, 22, paintAddToQueue};
    table["icon-add-to-queue-active"] = {22, 22, [](GraphicsContext& c, double s) {
        c.fillPath(Path::roundedRect({0, 0, s, s}, s * 0.2));
        // From here on, painting erases instead of adding, so the mark becomes a see-through hole
        // in the plate. The plate has to be filled first, or there would be nothing to cut. The
        // mode can stay set at the end because `draw` gives every picture a fresh bitmap.
        c.setBlendMode(platform::BlendMode::clear);
        paintAddToQueue(c, s);
    }};
    // A record with an arrow down onto it: load onto a deck.
    table["icon-load-song"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.strokePath(Path::ellipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}));
        // The shaft ends at 0.54 of the side and the arrowhead starts at 0.50, so the two overlap
        // and no seam shows between them.
        c.fillRect({s * 0.45, s * 0.24, s * 0.1, s * 0.3});
        fillTriangle(c, {s * 0.32, s * 0.5}, {s * 0.68, s * 0.5}, {s * 0.5, s * 0.72});
    }};
    table["preview-slider-thumb"] = {14, 14, [](GraphicsContext& c, double s) { c.fillEllipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}); }};
    // An open box with an arrow up out of it: hand the file on.
    table["icon-share"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.07);
        Path box;
        // The outline starts and ends on the top edge, at 0.36 and 0.64, and is left open. Closing
        // it would draw a line across the gap that the arrow passes through.
        box.moveTo({s * 0.36, s * 0.38});
        box.lineTo({s * 0.2, s * 0.38});
        box.lineTo({s * 0.2, s * 0.92});
        box.lineTo({s * 0.8, s * 0.92});
        box.lineTo({s * 0.8, s * 0.38});
        box.lineTo({s * 0.64, s * 0.38});
        c.strokePath(box);
        c.fillRect({s * 0.465, s * 0.12, s * 0.07, s * 0.5});
        Path head;
        head.moveTo({s * 0.32, s * 0.26});
        head.lineTo({s * 0.5, s * 0.06});
        head.lineTo({s * 0.68, s * 0.26});
        c.strokePath(head);
    }};
}

/// Headphones: the headband's arc over two ear cups.
void paintHeadphones(GraphicsContext& context, double side)
{
    context.setLineWidth(side * 0.1);
    Path band;
    band.moveTo({side * 0.2, side * 0.62});
    // With y downwards, angles growing from pi to 2 pi run from the left over the top to the
    // right. The arc's ends lie at 0.55 of the height, and the short lines before and after it
    // carry the band down to 0.62, behind the cups, which start at 0.52.
    band.addArc({side * 0.5, side * 0.55}, side * 0.3, M_PI, 2.0 * M_PI, false);
    band.lineTo({side * 0.8, side * 0.62});
    context.strokePath(band);
    for (const double x : {0.14, 0.66}) context.fillPath(Path::roundedRect({side * x, side * 0.52, side * 0.2, side * 0.32}, side * 0.06));
}

/// The bar's pictures: the list and grid layouts, the preview mode off and on.
void addBarImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    table["icon-toggle-table"] = {22, 22, [](GraphicsContext& c, double s) { paintBars(c, s, 4); }};
    table["icon-toggle-collection"] = {22, 22, [](GraphicsContext& c, double s) {
        // Tiles cover 0.12 to 0.44 and 0.56 to 0.88 on each axis, so the outer margins and the
        // space between tiles are all 0.12.
        for (const double x : {0.12, 0.56})
            for (const double y : {0.12, 0.56}) c.fillPath(Path::roundedRect({s * x, s * y, s * 0.32, s * 0.32}, s * 0.05));
    }};
    table["precue"] = {22, 22, paintHeadphones};
    table["precue-active"] = {22, 22, [](GraphicsContext& c, double s) {
        c.fillPath(Path::roundedRect({0, 0, s, s}, s * 0.2));
        c.setBlendMode(platform::BlendMode::clear);
        paintHeadphones(c, s);
    }};
}

/// Four corner marks around the middle, their points outwards (`outwards`) or inwards.
void paintCorners(GraphicsContext& context, double side, bool outwards)
{
    context.setLineWidth(side * 0.09);
    context.setRoundLineCaps(true);
    // `near` and `far` are distances from the centre along each axis, not from the edge of the
    // picture.
    const double near = side * 0.14;
    const double far = side * 0.42;
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0}) {
            // The corner's point, and its two arms along the edges.
            const platform::Point corner{side * 0.5 + sx * (outwards ? far : near), side * 0.5 + sy * (outwards ? far : near)};
            // The sign turns the arms back towards the middle for outward marks and away from it
            // for inward ones. In the lower right, an outward corner at 0.92 has arms reaching
            // back to 0.64, and an inward corner at 0.64 has arms reaching out to 0.92. Both
            // pictures therefore fill the same area.
            const double arm = (far - near) * (outwards ? -1.0 : 1.0);
            Path mark;
            mark.moveTo({corner.x + sx * arm, corner.y});
            mark.lineTo(corner);
            mark.lineTo({corner.x, corner.y + sy * arm});
            context.strokePath(mark);
        }
}

/// The bar's pictures of the library's look: full screen and back, and the theme.
void addLookImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    table["nav-fullscreen"] = {22, 22, [](GraphicsContext& c, double s) { paintCorners(c, s, true); }};
    table["nav-exit-fullscreen"] = {22, 22, [](GraphicsContext& c, double s) { paintCorners(c, s, false); }};
    // A magnifier: a round glass with its handle to the lower right.
    table["search"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.09);
        c.setRoundLineCaps(true);
        c.strokePath(Path::ellipse({s * 0.12, s * 0.12, s * 0.54, s * 0.54}));
        Path handle;
        // The handle starts about 0.30 of the side from the glass's centre. The ring's stroke
        // covers 0.225 to 0.315, so the two join without the handle showing inside the glass.
        handle.moveTo({s * 0.6, s * 0.6});
        handle.lineTo({s * 0.86, s * 0.86});
        c.setLineWidth(s * 0.13);
        c.strokePath(handle);
    }};
    // Light and dark: a ring whose right half is filled.
    table["nav-theme"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.strokePath(Path::ellipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}));
        Path half;
        half.moveTo({s * 0.5, s * 0.1});
        // From 1.5 pi to 2.5 pi the arc goes from the top through the right side to the bottom;
        // closing it adds the straight diameter.
        half.addArc({s * 0.5, s * 0.5}, s * 0.4, M_PI * 1.5, M_PI * 2.5, false);
        half.closeSubpath();
        c.fillPath(half);
    }};
}

/// A tab's picture: an outline for the tab at rest, the same shape filled for the selected tab.
using TabPainter = void (*)(GraphicsContext&, double side, bool active);

/// Fills `shape` when active, else strokes it with the tabs' line; filled shapes keep their
/// holes (even-odd) so the bar's ground shows through them.
void paintShape(GraphicsContext& context, double side, bool active, const Path& shape)
{
    if (active) {
        context.fillPath(shape);
        return;
    }
    // The width and caps stay set on the context after this branch, while the filled branch sets
    // neither. A painter that strokes more lines afterwards must set its own width, or the line
    // would differ between the two states.
    context.setLineWidth(side * 0.075);
    context.setRoundLineCaps(true);
    context.strokePath(shape);
}

/// A round head over the shoulders.
void paintArtists(GraphicsContext& c, double s, bool active)
{
    // Head and shoulders share one path, so one call handles both states. The head ends at 0.46
    // and the shoulders begin at 0.52, so they don't overlap and the fill rule has no effect on
    // them.
    Path person = Path::ellipse({s * 0.33, s * 0.1, s * 0.34, s * 0.36});
    person.moveTo({s * 0.12, s * 0.9});
    person.curveTo({s * 0.14, s * 0.6}, {s * 0.32, s * 0.52}, {s * 0.5, s * 0.52});
    person.curveTo({s * 0.68, s * 0.52}, {s * 0.86, s * 0.6}, {s * 0.88, s * 0.9});
    person.closeSubpath();
    paintShape(c, s, active, person);
}

/// An eighth note: a round head, its stem and a flag.
void paintSongs(GraphicsContext& c, double s, bool active)
{
    Path note = Path::ellipse({s * 0.18, s * 0.64, s * 0.3, s * 0.24});
    paintShape(c, s, active, note);
    // Stem and flag are filled in both states; only the head changes between outline and solid.
    // They are painted apart from the head because the stem overlaps it, and an even-odd fill of
    // one joint path would leave a hole there.
    c.fillRect({s * 0.42, s * 0.12, s * 0.075, s * 0.66});
    Path flag;
    flag.moveTo({s * 0.42, s * 0.12});
    flag.curveTo({s * 0.56, s * 0.2}, {s * 0.8, s * 0.24}, {s * 0.74, s * 0.5});
    flag.curveTo({s * 0.72, s * 0.36}, {s * 0.6, s * 0.32}, {s * 0.49, s * 0.3});
    flag.closeSubpath();
    c.fillPath(flag);
}

/// Lines of a list with a small note at the lower right.
void paintPlaylists(GraphicsContext& c, double s, bool active)
{
    // This mark has no outline form: the selected state is shown by thicker bars, and the note is
    // the same in both.
    const double bar = s * (active ? 0.11 : 0.08);
    for (const double y : {0.16, 0.36}) c.fillPath(Path::roundedRect({s * 0.08, s * y, s * 0.84, bar}, bar * 0.5));
    c.fillPath(Path::roundedRect({s * 0.08, s * 0.56, s * 0.42, bar}, bar * 0.5));
    c.fillEllipse({s * 0.56, s * 0.7, s * 0.2, s * 0.16});
    c.fillRect({s * 0.7, s * 0.46, s * 0.07, s * 0.34});
    c.fillRect({s * 0.7, s * 0.46, s * 0.2, s * 0.07});
}

/// A record: a disc with its label hole.
void paintAlbums(GraphicsContext& c, double s, bool active)
{
    Path disc = Path::ellipse({s * 0.08, s * 0.08, s * 0.84, s * 0.84});
    // The label joins the disc's path only when filled, where it relies on the even-odd fill to
    // become a hole. At rest it is a solid dot inside the outline instead.
    if (active) disc.addEllipse({s * 0.4, s * 0.4, s * 0.2, s * 0.2});
    paintShape(c, s, active, disc);
    if (!active) c.fillEllipse({s * 0.42, s * 0.42, s * 0.16, s * 0.16});
}

/// Three layers stacked: kinds of music.
void paintGenres(GraphicsContext& c, double s, bool active)
{
    // Builds a diamond whose top point is at `y` and whose height is 0.32 of the side.
    const auto layer = [s](double y) {
        Path diamond;
        diamond.moveTo({s * 0.5, s * y});
        diamond.lineTo({s * 0.92, s * (y + 0.16)});
        diamond.lineTo({s * 0.5, s * (y + 0.32)});
        diamond.lineTo({s * 0.08, s * (y + 0.16)});
        diamond.closeSubpath();
        return diamond;
    };
    paintShape(c, s, active, layer(0.08));
    // The two lower layers show just their front edges, the bottom half of a diamond. They are
    // strokes in both states, so the selected state thickens them to go with the filled top layer.
    for (const double y : {0.6, 0.76}) {
        Path edge;
        edge.moveTo({s * 0.08, s * y});
        edge.lineTo({s * 0.5, s * (y + 0.16)});
        edge.lineTo({s * 0.92, s * y});
        c.setLineWidth(s * (active ? 0.1 : 0.075));
        c.setRoundLineCaps(true);
        c.strokePath(edge);
    }
}

/// A page with its corner folded.
void paintFiles(GraphicsContext& c, double s, bool active)
{
    Path page;
    page.moveTo({s * 0.2, s * 0.06});
    page.lineTo({s * 0.58, s * 0.06});
    page.lineTo({s * 0.8, s * 0.28});
    page.lineTo({s * 0.8, s * 0.94});
    page.lineTo({s * 0.2, s * 0.94});
    page.closeSubpath();
    paintShape(c, s, active, page);
    // On a filled page a fold in the same colour would vanish, so it is cut out. At rest it is
    // drawn as an ordinary line.
    if (active) c.setBlendMode(platform::BlendMode::clear);
    Path fold;
    fold.moveTo({s * 0.58, s * 0.06});
    fold.lineTo({s * 0.58, s * 0.28});
    fold.lineTo({s * 0.8, s * 0.28});
    c.setLineWidth(s * 0.075);
    c.strokePath(fold);
    // Puts normal painting back whichever branch ran, so nothing painted later on this context
    // would erase by mistake.
    c.setBlendMode(platform::BlendMode::normal);
}

/// A clock face at a quarter past ten: the sets played before.
void paintHistory(GraphicsContext& c, double s, bool active)
{
    paintShape(c, s, active, Path::ellipse({s * 0.08, s * 0.08, s * 0.84, s * 0.84}));
    // As with the page's fold, the hands are cut out of the solid face and drawn plainly on the
    // outlined one. The face must come first.
    if (active) c.setBlendMode(platform::BlendMode::clear);
    Path hands;
    hands.moveTo({s * 0.5, s * 0.22});
    hands.lineTo({s * 0.5, s * 0.5});
    hands.lineTo({s * 0.7, s * 0.62});
    c.setLineWidth(s * 0.08);
    c.setRoundLineCaps(true);
    c.strokePath(hands);
    c.setBlendMode(platform::BlendMode::normal);
}

/// A five-pointed star.
void paintFeatured(GraphicsContext& c, double s, bool active)
{
    Path star;
    for (int point = 0; point < 10; ++point) {
        // Even points are the tips and odd ones the notches between them, 36 degrees apart.
        const double radius = s * (point % 2 == 0 ? 0.44 : 0.19);
        // Starting at minus a quarter turn puts the first tip straight up, since y grows
        // downwards.
        const double angle = -M_PI / 2.0 + point * M_PI / 5.0;
        // The centre sits at 0.54, not 0.5, because a star reaches further up than down. The top
        // tip is at 0.54 - 0.44 = 0.10 and the lowest tips at 0.54 + 0.44 * sin(54 degrees) =
        // 0.896, so the margins above and below match.
        const platform::Point at{s * 0.5 + radius * std::cos(angle), s * 0.54 + radius * std::sin(angle)};
        if (point == 0) star.moveTo(at);
        else star.lineTo(at);
    }
    star.closeSubpath();
    paintShape(c, s, active, star);
}

/// A screen with a play mark: videos of the music library.
void paintMusicVideos(GraphicsContext& c, double s, bool active)
{
    paintShape(c, s, active, Path::roundedRect({s * 0.08, s * 0.18, s * 0.84, s * 0.64}, s * 0.12));
    // The play mark is a hole in the filled screen but a solid triangle inside the outlined one.
    if (active) c.setBlendMode(platform::BlendMode::clear);
    fillTriangle(c, {s * 0.42, s * 0.36}, {s * 0.64, s * 0.5}, {s * 0.42, s * 0.64});
    c.setBlendMode(platform::BlendMode::normal);
}

/// A camera body with its lens at the side.
void paintVideos(GraphicsContext& c, double s, bool active)
{
    paintShape(c, s, active, Path::roundedRect({s * 0.06, s * 0.26, s * 0.6, s * 0.48}, s * 0.08));
    Path lens;
    lens.moveTo({s * 0.7, s * 0.44});
    lens.lineTo({s * 0.94, s * 0.3});
    lens.lineTo({s * 0.94, s * 0.7});
    lens.lineTo({s * 0.7, s * 0.56});
    lens.closeSubpath();
    paintShape(c, s, active, lens);
}

/// A shopping bag with its handle.
void paintStore(GraphicsContext& c, double s, bool active)
{
    Path bag;
    bag.moveTo({s * 0.14, s * 0.34});
    bag.lineTo({s * 0.86, s * 0.34});
    bag.lineTo({s * 0.8, s * 0.92});
    bag.lineTo({s * 0.2, s * 0.92});
    bag.closeSubpath();
    paintShape(c, s, active, bag);
    Path handle;
    handle.moveTo({s * 0.34, s * 0.34});
    handle.addArc({s * 0.5, s * 0.3}, s * 0.16, M_PI, 2.0 * M_PI, false);
    // The handle is a stroke in both states, and the width must be set here because a filled bag
    // leaves it untouched.
    c.setLineWidth(s * 0.075);
    c.strokePath(handle);
}

/// Three bars rising to the right.
void paintCharts(GraphicsContext& c, double s, bool active)
{
    Path bars;
    // In each bar the top and height add up to 0.9, which gives them a common base line; change
    // the two together.
    bars.addRect({s * 0.1, s * 0.56, s * 0.2, s * 0.34});
    bars.addRect({s * 0.4, s * 0.34, s * 0.2, s * 0.56});
    bars.addRect({s * 0.7, s * 0.1, s * 0.2, s * 0.8});
    paintShape(c, s, active, bars);
}

/// Four tiles: categories to look through.
void paintBrowse(GraphicsContext& c, double s, bool active)
{
    Path tiles;
    for (const double x : {0.1, 0.56})
        for (const double y : {0.1, 0.56}) tiles.addRect({s * x, s * y, s * 0.34, s * 0.34});
    paintShape(c, s, active, tiles);
}

/// A cloud: songs kept by the service.
void paintMatch(GraphicsContext& c, double s, bool active)
{
    Path cloud;
    cloud.moveTo({s * 0.24, s * 0.78});
    cloud.curveTo({s * 0.02, s * 0.78}, {s * 0.04, s * 0.46}, {s * 0.26, s * 0.48});
    cloud.curveTo({s * 0.28, s * 0.2}, {s * 0.62, s * 0.14}, {s * 0.7, s * 0.4});
    cloud.curveTo({s * 0.98, s * 0.38}, {s * 1.0, s * 0.78}, {s * 0.76, s * 0.78});
    // Closing from 0.76 back to 0.24 at the same height makes the cloud's flat base.
    cloud.closeSubpath();
    paintShape(c, s, active, cloud);
}

/// Broadcast waves over a point: music streamed.
void paintStreaming(GraphicsContext& c, double s, bool active)
{
    c.fillEllipse({s * 0.41, s * 0.6, s * 0.18, s * 0.18});
    c.setLineWidth(s * (active ? 0.1 : 0.075));
    c.setRoundLineCaps(true);
    // Both waves are centred on the dot's own middle, (0.5, 0.69).
    for (const double radius : {0.2, 0.36}) {
        Path wave;
        // Moves to the exact start of the arc, 1.2 pi, so that no line is added leading into it.
        // The arc runs to 1.8 pi, 108 degrees centred on straight up.
        wave.moveTo({s * 0.5 + s * radius * std::cos(M_PI * 1.2), s * 0.69 + s * radius * std::sin(M_PI * 1.2)});
        wave.addArc({s * 0.5, s * 0.69}, s * radius, M_PI * 1.2, M_PI * 1.8, false);
        c.strokePath(wave);
    }
}

/// The tabs' pictures, each with its "-active" twin for the selected tab; the queue and More
/// tabs show one picture in both states.
void addTabImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    static constexpr std::pair<const char*, TabPainter> kTabs[] = {
        {"playlists", paintPlaylists}, {"artists", paintArtists}, {"songs", paintSongs},           {"albums", paintAlbums},
        {"genres", paintGenres},       {"files", paintFiles},     {"history", paintHistory},       {"featured", paintFeatured},
        {"music-videos", paintMusicVideos}, {"videos", paintVideos}, {"store", paintStore},        {"charts", paintCharts},
        {"browse", paintBrowse},       {"match", paintMatch}};
    for (const auto& [name, paint] : kTabs) {
        // The lambda copies the function pointer and fixes the state, turning a three-argument tab
        // painter into a `Painter`. "albums" thus yields an outline under "albums" and a solid
        // shape under "albums-active".
        table[name] = {kTabSide, kTabSide, [paint](GraphicsContext& c, double s) { paint(c, s, false); }};
        table[std::string(name) + "-active"] = {kTabSide, kTabSide, [paint](GraphicsContext& c, double s) { paint(c, s, true); }};
    }
    table["more"] = {kTabSide, kTabSide, paintDots};
    // The source chooser's rows: each source's own mark.
    static constexpr std::pair<const char*, TabPainter> kSources[] = {
        {"source-itunes", paintSongs}, {"source-spotify", paintStreaming}, {"source-videos", paintMusicVideos}, {"source-history", paintHistory}};
    // The bar's source switch shows the same marks at a tab's size, drawn in outline as the bar's
    // other pictures are.
    for (const auto& [name, paint] : kSources) {
        // Chooser rows take the filled form at 30 points. "source-history" is filled, and
        // "nav-source-history" below is its 22-point outline.
        table[name] = {kSourceSide, kSourceSide, [paint](GraphicsContext& c, double s) { paint(c, s, true); }};
        table["nav-" + std::string(name)] = {kTabSide, kTabSide, [paint](GraphicsContext& c, double s) { paint(c, s, false); }};
    }
}

const std::map<std::string, DrawnImage, std::less<>>& drawnImages()
{
    // Built once, on the first call, and never destroyed, so references and iterators into it stay
    // valid until the process ends.
    static const auto* images = [] {
        auto* table = new std::map<std::string, DrawnImage, std::less<>>;
        (*table)["status-queued"] = {16, 16, [](GraphicsContext& c, double s) { paintBars(c, s, 3); }};
        (*table)["status-played"] = {16, 16, paintCheck};
        (*table)["context"] = {22, 22, paintDots};
        (*table)["queue"] = {22, 22, [](GraphicsContext& c, double s) { paintBars(c, s, 3); }};
        (*table)["queue-active"] = {22, 22, [](GraphicsContext& c, double s) {
            c.fillPath(Path::roundedRect({0, 0, s, s}, s * 0.2));
            c.setBlendMode(platform::BlendMode::clear);
            paintBars(c, s, 3);
        }};
        (*table)["button-active"] = {9, 9, [](GraphicsContext& c, double s) { c.fillPath(Path::roundedRect({0, 0, s, s}, 3)); }};
        for (const char* name : {"icon-explicit", "icon-explicit-compact"}) {
            // The name decides the size: "icon-explicit-compact" is 10 points, "icon-explicit" 14.
            const double side = std::string_view(name).ends_with("compact") ? 10 : 14;
            (*table)[name] = {side, side, [](GraphicsContext& c, double s) {
                c.setFillColor(*Color::white(0.55));
                c.fillPath(Path::roundedRect({0, 0, s, s}, s * 0.2));
                c.setFillColor(*Color::whiteColor());
                c.fillRect({s * 0.3, s * 0.22, s * 0.14, s * 0.56});
                // The three arms of the letter E. The last ends at 0.64 + 0.14 = 0.78, level with
                // the foot of the stem at 0.22 + 0.56.
                for (const double y : {0.22, 0.43, 0.64}) c.fillRect({s * 0.3, s * y, s * 0.4, s * 0.14});
            }};
        }
        (*table)["icon-nowplaying"] = {12, 12, [](GraphicsContext& c, double s) { paintPlay(c, s, *Color::clearColor(), *Color::white(0.55)); }};
        (*table)["empty-error"] = {64, 64, [](GraphicsContext& c, double s) {
            // An exclamation mark that sets no colour and so takes the ring's grey from
            // `paintEmpty`.
            paintEmpty(c, s, [](GraphicsContext& inner, double side) {
                inner.fillRect({side * 0.42, 0, side * 0.16, side * 0.62});
                inner.fillEllipse({side * 0.41, side * 0.78, side * 0.18, side * 0.18});
            });
        }};
        const Painter list = [](GraphicsContext& inner, double side) { paintBars(inner, side, 3); };
        for (const char* name : {"empty-playlists", "empty-queue-itunes", "empty-queue-spotify", "empty-queue-videos", "empty-queue-history"})
            (*table)[name] = {64, 64, [list](GraphicsContext& c, double s) { paintEmpty(c, s, list); }};
        (*table)["empty-playlists-video"] = {64, 64, [](GraphicsContext& c, double s) {
            // `paintPlay` sets its own fill colour, so the grey must be passed again here. The
            // clear ground keeps the square from covering the ring.
            paintEmpty(c, s, [](GraphicsContext& inner, double side) { paintPlay(inner, side, *Color::clearColor(), *Color::white(0.55)); });
        }};
        // The numbers are grey levels for the ground and the mark on it. The mark is darker than
        // its ground in the light look (0.78 on 0.9) and lighter in the dark one (0.32 on 0.2).
        for (const auto& [suffix, ground, groove] : {std::tuple{"light", 0.9, 0.78}, std::tuple{"dark", 0.2, 0.32}}) {
            const std::string tail = std::string("-") + suffix;
            // Both painters copy the grey levels, since they stay in the table long after this
            // loop's variables are gone.
            const auto paintSong = [ground, groove](GraphicsContext& c, double s) { paintRecord(c, s, *Color::white(ground), *Color::white(groove)); };
            const auto paintVideo = [ground, groove](GraphicsContext& c, double s) { paintPlay(c, s, *Color::white(ground), *Color::white(groove)); };
            (*table)["placeholder-artwork-song" + tail] = {44, 44, paintSong};
            (*table)["placeholder-artwork-song-large" + tail] = {160, 160, paintSong};
            (*table)["placeholder-artwork-video" + tail] = {44, 44, paintVideo};
            (*table)["placeholder-artwork-video-large" + tail] = {160, 160, paintVideo};
        }
        // These write into the same table by assignment, so a name used twice would silently
        // replace the earlier entry.
        addPlayerImages(*table);
        addBarImages(*table);
        addLookImages(*table);
        addTabImages(*table);
        return table;
    }();
    return *images;
}

platform::Ref<platform::Image> draw(const DrawnImage& drawn, double scale)
{
    // Rounding up keeps a part pixel from being cut off: 9 points at a scale of 1.5 need 13.5
    // pixels and get 14.
    const auto context = GraphicsContext::makeBitmap(std::ceil(drawn.width * scale), std::ceil(drawn.height * scale));
    if (!context) return nullptr;
    // The bitmap starts with y upwards, one unit a pixel: turn it into points, y downwards.
    context->translate(0, context->pixelHeight());
    // The move before this is in pixels, so it must come before the scaling. For 22 points at
    // scale 2, y = 0 lands on pixel row 44, the top, and y = 22 on row 0.
    context->scale(scale, -scale);
    // Black is the default for painters that set no colour; for pictures used as templates the
    // tint replaces it later.
    context->setFillColor(*Color::blackColor());
    context->setStrokeColor(*Color::blackColor());
    drawn.paint(*context, drawn.width);
    return context->makeImage(scale);
}

}  // namespace

platform::Ref<platform::Image> VQTThemeImages::imageNamed(std::string_view name)
{
    // A resource wins over a drawing of the same name, and it is returned without entering the map
    // below.
    if (auto resource = platform::Image::named(name)) return resource;
    // The table's transparent comparison lets the string view be looked up without building a
    // string.
    const auto found = drawnImages().find(name);
    if (found == drawnImages().end()) return nullptr;
    const double scale = platform::DeviceProfile::current().screenScale;
    // The scale is part of the key, so a picture drawn for one screen scale isn't reused at
    // another.
    static std::map<std::pair<std::string, double>, platform::Ref<platform::Image>> drawnByScale;
    auto& image = drawnByScale[{std::string(name), scale}];
    // A new key starts out null and is drawn now. If the bitmap can't be made the entry stays
    // null, the caller gets null, and the next request tries again.
    if (!image) image = draw(found->second, scale);
    return image;
}

platform::Ref<platform::Image> VQTThemeImages::templateImageNamed(std::string_view name, const platform::Color& color)
{
    const platform::Ref<platform::Image> image = imageNamed(name);
    // An unknown name or a failed drawing passes through as null. The colour isn't part of the
    // map's key: the untinted picture is what is kept, and the tint is applied on each call.
    return image ? tintedImageWithColor(*image, color) : nullptr;
}
