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

/// Draws into a space of `side` points with the origin at the top-left, y downwards.
using Painter = std::function<void(GraphicsContext&, double side)>;

struct DrawnImage {
    double width;
    double height;
    Painter paint;
};

void paintBars(GraphicsContext& context, double side, int bars)
{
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
    context.setRoundLineCaps(true);
    context.strokePath(check);
}

void paintDots(GraphicsContext& context, double side)
{
    const double dot = side * 0.16;
    for (int index = 0; index < 3; ++index)
        context.fillEllipse({side * 0.17 + index * side * 0.25, (side - dot) * 0.5, dot, dot});
}

void paintRecord(GraphicsContext& context, double side, const Color& ground, const Color& groove)
{
    context.setFillColor(ground);
    context.fillRect({0, 0, side, side});
    context.setStrokeColor(groove);
    context.setLineWidth(std::max(1.0, side * 0.03));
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
    context.fillRect({0, 0, side, side});
    context.setFillColor(mark);
    fillTriangle(context, {side * 0.38, side * 0.3}, {side * 0.72, side * 0.5}, {side * 0.38, side * 0.7});
}

/// An empty list's picture: a ring with a mark inside, in a quiet grey.
void paintEmpty(GraphicsContext& context, double side, const Painter& inside)
{
    const auto grey = Color::white(0.55);
    context.setStrokeColor(*grey);
    context.setFillColor(*grey);
    context.setLineWidth(side * 0.04);
    context.strokePath(Path::ellipse({side * 0.06, side * 0.06, side * 0.88, side * 0.88}));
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
        c.setBlendMode(platform::BlendMode::clear);
        paintAddToQueue(c, s);
    }};
    // A record with an arrow down onto it: load onto a deck.
    table["icon-load-song"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.strokePath(Path::ellipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}));
        c.fillRect({s * 0.45, s * 0.24, s * 0.1, s * 0.3});
        fillTriangle(c, {s * 0.32, s * 0.5}, {s * 0.68, s * 0.5}, {s * 0.5, s * 0.72});
    }};
    table["preview-slider-thumb"] = {14, 14, [](GraphicsContext& c, double s) { c.fillEllipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}); }};
    // An open box with an arrow up out of it: hand the file on.
    table["icon-share"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.07);
        Path box;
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
    const double near = side * 0.14;
    const double far = side * 0.42;
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0}) {
            // The corner's point, and its two arms along the edges.
            const platform::Point corner{side * 0.5 + sx * (outwards ? far : near), side * 0.5 + sy * (outwards ? far : near)};
            const double arm = (far - near) * (outwards ? -1.0 : 1.0);
            Path mark;
            mark.moveTo({corner.x + sx * arm, corner.y});
            mark.lineTo(corner);
            mark.lineTo({corner.x, corner.y + sy * arm});
            context.strokePath(mark);
        }
}

/// The bar's pictures of the sources, for the source switch.
void addSourceImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    // My Music: a beamed pair of notes.
    table["nav-source-itunes"] = {22, 22, [](GraphicsContext& c, double s) {
        for (const double x : {0.14, 0.58}) c.fillEllipse({s * x, s * (x < 0.5 ? 0.68 : 0.6), s * 0.26, s * 0.2});
        c.fillRect({s * 0.33, s * 0.2, s * 0.07, s * 0.56});
        c.fillRect({s * 0.77, s * 0.12, s * 0.07, s * 0.56});
        Path beam;
        beam.moveTo({s * 0.33, s * 0.2});
        beam.lineTo({s * 0.84, s * 0.12});
        beam.lineTo({s * 0.84, s * 0.26});
        beam.lineTo({s * 0.33, s * 0.34});
        beam.closeSubpath();
        c.fillPath(beam);
    }};
    // The streaming service: a round badge with three arcs of sound across it.
    table["nav-source-spotify"] = {22, 22, [](GraphicsContext& c, double s) {
        c.fillEllipse({s * 0.06, s * 0.06, s * 0.88, s * 0.88});
        c.setBlendMode(platform::BlendMode::clear);
        c.setRoundLineCaps(true);
        for (const auto& [y, width, line] : {std::tuple{0.36, 0.3, 0.09}, std::tuple{0.52, 0.25, 0.075}, std::tuple{0.66, 0.2, 0.06}}) {
            c.setLineWidth(s * line);
            Path arc;
            arc.addArc({s * 0.5, s * (y + width * 1.4)}, s * width * 1.6, M_PI * 1.25, M_PI * 1.75, false);
            c.strokePath(arc);
        }
    }};
    // Videos: a screen with a play mark.
    table["nav-source-videos"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.strokePath(Path::roundedRect({s * 0.08, s * 0.2, s * 0.84, s * 0.6}, s * 0.1));
        fillTriangle(c, {s * 0.42, s * 0.36}, {s * 0.64, s * 0.5}, {s * 0.42, s * 0.64});
    }};
    // History: a clock face.
    table["nav-source-history"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.setRoundLineCaps(true);
        c.strokePath(Path::ellipse({s * 0.08, s * 0.08, s * 0.84, s * 0.84}));
        Path hands;
        hands.moveTo({s * 0.5, s * 0.24});
        hands.lineTo({s * 0.5, s * 0.5});
        hands.lineTo({s * 0.68, s * 0.62});
        c.strokePath(hands);
    }};
}

/// The bar's pictures of the library's look: full screen and back, and the theme.
void addLookImages(std::map<std::string, DrawnImage, std::less<>>& table)
{
    table["nav-fullscreen"] = {22, 22, [](GraphicsContext& c, double s) { paintCorners(c, s, true); }};
    table["nav-exit-fullscreen"] = {22, 22, [](GraphicsContext& c, double s) { paintCorners(c, s, false); }};
    // Light and dark: a ring whose right half is filled.
    table["nav-theme"] = {22, 22, [](GraphicsContext& c, double s) {
        c.setLineWidth(s * 0.08);
        c.strokePath(Path::ellipse({s * 0.1, s * 0.1, s * 0.8, s * 0.8}));
        Path half;
        half.moveTo({s * 0.5, s * 0.1});
        half.addArc({s * 0.5, s * 0.5}, s * 0.4, M_PI * 1.5, M_PI * 2.5, false);
        half.closeSubpath();
        c.fillPath(half);
    }};
}

const std::map<std::string, DrawnImage, std::less<>>& drawnImages()
{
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
            const double side = std::string_view(name).ends_with("compact") ? 10 : 14;
            (*table)[name] = {side, side, [](GraphicsContext& c, double s) {
                c.setFillColor(*Color::white(0.55));
                c.fillPath(Path::roundedRect({0, 0, s, s}, s * 0.2));
                c.setFillColor(*Color::whiteColor());
                c.fillRect({s * 0.3, s * 0.22, s * 0.14, s * 0.56});
                for (const double y : {0.22, 0.43, 0.64}) c.fillRect({s * 0.3, s * y, s * 0.4, s * 0.14});
            }};
        }
        (*table)["icon-nowplaying"] = {12, 12, [](GraphicsContext& c, double s) { paintPlay(c, s, *Color::clearColor(), *Color::white(0.55)); }};
        (*table)["empty-error"] = {64, 64, [](GraphicsContext& c, double s) {
            paintEmpty(c, s, [](GraphicsContext& inner, double side) {
                inner.fillRect({side * 0.42, 0, side * 0.16, side * 0.62});
                inner.fillEllipse({side * 0.41, side * 0.78, side * 0.18, side * 0.18});
            });
        }};
        const Painter list = [](GraphicsContext& inner, double side) { paintBars(inner, side, 3); };
        for (const char* name : {"empty-playlists", "empty-queue-itunes", "empty-queue-spotify", "empty-queue-videos", "empty-queue-history"})
            (*table)[name] = {64, 64, [list](GraphicsContext& c, double s) { paintEmpty(c, s, list); }};
        (*table)["empty-playlists-video"] = {64, 64, [](GraphicsContext& c, double s) {
            paintEmpty(c, s, [](GraphicsContext& inner, double side) { paintPlay(inner, side, *Color::clearColor(), *Color::white(0.55)); });
        }};
        for (const auto& [suffix, ground, groove] : {std::tuple{"light", 0.9, 0.78}, std::tuple{"dark", 0.2, 0.32}}) {
            const std::string tail = std::string("-") + suffix;
            const auto paintSong = [ground, groove](GraphicsContext& c, double s) { paintRecord(c, s, *Color::white(ground), *Color::white(groove)); };
            const auto paintVideo = [ground, groove](GraphicsContext& c, double s) { paintPlay(c, s, *Color::white(ground), *Color::white(groove)); };
            (*table)["placeholder-artwork-song" + tail] = {44, 44, paintSong};
            (*table)["placeholder-artwork-song-large" + tail] = {160, 160, paintSong};
            (*table)["placeholder-artwork-video" + tail] = {44, 44, paintVideo};
            (*table)["placeholder-artwork-video-large" + tail] = {160, 160, paintVideo};
        }
        addPlayerImages(*table);
        addBarImages(*table);
        addSourceImages(*table);
        addLookImages(*table);
        return table;
    }();
    return *images;
}

platform::Ref<platform::Image> draw(const DrawnImage& drawn, double scale)
{
    const auto context = GraphicsContext::makeBitmap(std::ceil(drawn.width * scale), std::ceil(drawn.height * scale));
    if (!context) return nullptr;
    // The bitmap starts with y upwards, one unit a pixel: turn it into points, y downwards.
    context->translate(0, context->pixelHeight());
    context->scale(scale, -scale);
    context->setFillColor(*Color::blackColor());
    context->setStrokeColor(*Color::blackColor());
    drawn.paint(*context, drawn.width);
    return context->makeImage(scale);
}

}  // namespace

platform::Ref<platform::Image> VQTThemeImages::imageNamed(std::string_view name)
{
    if (auto resource = platform::Image::named(name)) return resource;
    const auto found = drawnImages().find(name);
    if (found == drawnImages().end()) return nullptr;
    const double scale = platform::DeviceProfile::current().screenScale;
    static std::map<std::pair<std::string, double>, platform::Ref<platform::Image>> drawnByScale;
    auto& image = drawnByScale[{std::string(name), scale}];
    if (!image) image = draw(found->second, scale);
    return image;
}

platform::Ref<platform::Image> VQTThemeImages::templateImageNamed(std::string_view name, const platform::Color& color)
{
    const platform::Ref<platform::Image> image = imageNamed(name);
    return image ? tintedImageWithColor(*image, color) : nullptr;
}
