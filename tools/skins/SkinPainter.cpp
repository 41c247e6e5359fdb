/*
 * Turns the file name of a skin picture into a drawn image, with no picture files behind it. A
 * name first loses its extension, screen suffix and state mark; what is left selects a size in
 * points and then a shape, both by searching it for words. Because a name can hold several of
 * those words, the order of the tests decides the result, and the size table and the drawing chain
 * have to agree on it. The bitmap is set up so that drawing code works in points with y downwards,
 * whatever the scale. Names that match no particular shape become a button face with a symbol, and
 * the colours that give a skin its look come from _palette.
 */
#include "SkinPainter.h"

#include "Classes/midi/QBMidiControlMapping.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::Color;
using platform::GraphicsContext;
using platform::Path;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Matches anywhere in the name and is case-sensitive, so a short word also hits inside a longer
// one: "sample" is found in "sampler". Callers put the longer word first or exclude it explicitly.
bool has(std::string_view name, std::string_view word)
{
    return name.find(word) != std::string_view::npos;
}

platform::Ref<Color> shade(const Color& color, double factor, double alpha = 1.0)
{
    return Color::rgb(color.red() * factor, color.green() * factor, color.blue() * factor, color.alpha() * alpha);
}

// The first colour word found wins, and a name without one gets the dark slate at the end. The
// leading hyphen keeps a word such as "layered" from counting as red.
platform::Ref<Color> padColor(std::string_view name)
{
    if (has(name, "-orange")) return Color::fromARGB(0xFFF28C28);
    if (has(name, "-yellow")) return Color::fromARGB(0xFFF2D22E);
    if (has(name, "-green")) return Color::fromARGB(0xFF46C45A);
    if (has(name, "-blue")) return Color::fromARGB(0xFF2F8CF0);
    if (has(name, "-purple")) return Color::fromARGB(0xFF9B59D6);
    if (has(name, "-red")) return Color::fromARGB(0xFFE0403A);
    return Color::fromARGB(0xFF3A3F4A);
}

// Leaves color behind as the context's fill colour, so a caller that goes on filling in another
// colour has to set it again.
void fillRounded(GraphicsContext& context, const Rect& box, double radius, const Color& color)
{
    context.setFillColor(color);
    context.fillPath(Path::roundedRect(box, radius));
}

// Changes the stroke colour, width and caps of the context but not its fill colour. Callers rely
// on that: paintSymbol() sets its fill once, strokes an outline and then fills with the same ink.
void stroke(GraphicsContext& context, const Path& path, const Color& color, double width)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.setRoundLineCaps(true);
    context.strokePath(path);
}

}  // namespace

// Each value is read as alpha, red, green, blue from the top byte down. The painting code
// dereferences all three colours without a test, so none of them may be null.
SkinPainter::Palette SkinPainter::Palette::fromARGB(std::uint32_t accent, std::uint32_t base, std::uint32_t raised)
{
    return {Color::fromARGB(accent), Color::fromARGB(base), Color::fromARGB(raised)};
}

// Shortens name in place to the bare picture name and returns its state as bits: 1 pressed, 2
// disabled, 4 active, and 5 for active and pressed together. "button-play-active-pressed-568h.png"
// becomes "button-play" with state 5; a name without a mark gives 0.
std::uint64_t SkinPainter::splitState(std::string& name)
{
    if (name.ends_with(".png")) name.resize(name.size() - 4);
    // The extension has to be gone already, since these suffixes are only looked for at the end.
    // The form with the hyphen comes first; otherwise "568h" would match and leave a stray hyphen
    // on the name.
    for (const std::string_view tall : {"-568h", "568h"})
        if (name.ends_with(tall)) name.resize(name.size() - tall.size());
    const struct {
        std::string_view mark;
        std::uint64_t state;
    } marks[] = {{"-active-pressed", 5}, {"-active", 4}, {"-pressed", 1}, {"-disabled", 2}};
    // The combined mark stands first in the table because "-active" is also found inside it;
    // tested the other way round, the result would be 4 with "-pressed" left in the name. A mark
    // is cut out wherever it stands, so "button-active-deck1" becomes "button-deck1".
    for (const auto& [mark, state] : marks) {
        const std::size_t at = name.find(mark);
        if (at == std::string::npos) continue;
        name.erase(at, mark.size());
        return state;
    }
    return 0;
}

// Gives the size in points, before any scale, for a name that splitState() has already shortened.
// The first matching line wins, so special names stand above the general words they contain:
// "needle-mount" before "needle", and "slider-knob" before "knob". A new name needs its place
// checked both here and in paint().
Size SkinPainter::sizeFor(std::string_view name)
{
    const bool portrait = name.starts_with("portrait-");
    if (name == "icon") return {60, 60};
    if (name.starts_with(QBMidiControlMapping::kControlTypeIconPrefix)) return {28, 28};
    // The tool pages' pictures.
    if (has(name, "fx-pad") || has(name, "pad-parameter")) return has(name, "small") || has(name, "parameter") ? Size{240, 88} : Size{480, 132};
    if (has(name, "touch-indicator")) return {44, 44};
    if (has(name, "icon-clef")) return {14, 24};
    if (has(name, "fx-starred")) return {22, 22};
    if (has(name, "eq-slider-groove")) return {30, 136};
    if (has(name, "slider-center")) return {4, 24};
    if (has(name, "fx-knob-light")) return {22, 22};
    if (has(name, "slider-knob")) return {20, 34};   // drawn across, turned upright by an upright slider
    // Tested before the turntable and waveform lines further down, so that a
    // "turntable-background" gets the size of the area behind the deck and not that of the
    // platter.
    if (has(name, "background")) {
        if (has(name, "bottom")) return portrait ? Size{768, 240} : Size{1024, 200};
        if (has(name, "drawer")) return {768, 300};
        if (has(name, "turntable") || has(name, "waveform")) return portrait ? Size{768, 420} : Size{512, 440};
        return portrait ? Size{768, 1024} : Size{1024, 768};
    }
    if (has(name, "vinyl")) return portrait ? Size{480, 480} : Size{320, 320};
    if (has(name, "turntable")) return portrait ? Size{540, 540} : Size{366, 366};
    if (has(name, "needle-mount")) return portrait ? Size{110, 110} : Size{72, 72};
    if (has(name, "needle")) return portrait ? Size{146, 480} : Size{98, 320};
    if (has(name, "cuepoint")) return {12, 12};
    if (name.ends_with("pin") || name.ends_with("light")) return {16, 16};
    if (has(name, "fader-knob")) return {26, 48};   // drawn across, turned upright by its slider
    if (has(name, "pickup-knob")) return {10, 14};  // drawn across, turned upright by its indicator
    if (has(name, "knob")) {
        if (has(name, "crossfader")) return {44, 28};
        if (has(name, "sampler")) return {24, 24};
        return has(name, "speed") ? Size{40, 24} : Size{30, 18};
    }
    if (has(name, "speed-slider")) return {40, 300};
    if (has(name, "slider-sampler")) return {200, 20};
    // Compared whole, not searched: names that go on after "crossfader-" have to pass this line
    // and reach the 40 by 40 case below.
    if (name == "crossfader" || name == "portrait-crossfader") return {300, 40};
    if (has(name, "display")) return {300, 80};
    if (has(name, "corvandine")) return has(name, "overlay") ? Size{200, 60} : Size{160, 40};
    if (has(name, "icon-tab")) return {30, 30};
    if (has(name, "midibar-disclosure")) return {12, 8};
    if (has(name, "midibar-lock")) return {14, 16};
    // Since "sampler" contains "sample", the second test keeps the sampler's own buttons from
    // being sized as square pads. paint() repeats the same pair of tests for the drawing.
    if (has(name, "button-sample") && !has(name, "sampler")) return {72, 72};
    if (has(name, "button-sampler-cutout")) return {80, 60};
    if (has(name, "edit") && has(name, "sampler")) return {40, 30};   // resizable: caps of 10
    if (has(name, "overlay") || has(name, "pitchbend") || has(name, "crossfader-") || has(name, "deck")) return {40, 40};
    return portrait ? Size{56, 44} : Size{64, 48};
}

// Splits the state off before asking for the size, as sizeFor() and paint() expect the bare name.
// A 64 by 48 button at scale 2 is painted into 128 by 96 pixels.
platform::Ref<platform::Image> SkinPainter::draw(const std::string& file, double scale) const
{
    std::string name = file;
    const std::uint64_t state = splitState(name);
    const Size size = sizeFor(name);
    return drawSized(name, state, size, scale, {size.width * scale, size.height * scale});
}

// Works from the wanted pixel count back to a scale: 180 pixels over the icon's 60 points gives 3.
// The pixel size is handed over as it is, so an odd count such as 167 is not put at risk by
// rounding in a division and a multiplication.
platform::Ref<platform::Image> SkinPainter::drawApplicationIcon(int pixels) const
{
    const Size size = sizeFor("icon");
    return drawSized("icon", 0, size, pixels / size.width, {double(pixels), double(pixels)});
}

platform::Ref<platform::Image> SkinPainter::drawSized(std::string_view name, std::uint64_t state, Size size, double scale,
                                                      Size pixels) const
{
    auto context = GraphicsContext::makeBitmap(pixels.width, pixels.height);
    // The only point at which drawing gives up: without a bitmap the caller receives null.
    if (!context) return nullptr;
    // The shift comes before the scaling because it is measured in pixels. For a picture 48 points
    // high at scale 2, y = 0 lands at pixel 96, the top, and y = 48 at pixel 0, the bottom.
    context->translate(0, pixels.height);
    context->scale(scale, -scale);   // points, y downwards
    paint(*context, name, state, size);
    return context->makeImage(scale);
}

// Picks one branch by the first word that matches, so order matters as it does in sizeFor().
// "gloss" comes before "vinyl", since a gloss name may contain that word too, and an
// "fx-knob-light" is taken by the branch for names ending in "light" before the one for knobs.
void SkinPainter::paint(GraphicsContext& context, std::string_view name, std::uint64_t state, Size size) const
{
    const Rect box{0, 0, size.width, size.height};
    const Color& accent = *_palette.accent;
    if (name.starts_with(QBMidiControlMapping::kControlTypeIconPrefix)) {
        paintControlType(context, name.substr(QBMidiControlMapping::kControlTypeIconPrefix.size()), size);
    } else if (name == "icon") {
        context.setFillColor(accent);
        context.fillEllipse(box.insetBy(4, 4));
        paintSymbol(context, "play", box.insetBy(18, 18), *Color::whiteColor());
    } else if (has(name, "fx-pad") || has(name, "pad-parameter")) {
        fillRounded(context, box, 8, *shade(*_palette.base, 0.55));
        context.setFillColor(*Color::white(1.0, 0.07));
        // Seven lines cut the pad into eight columns, on a 480-point pad at 60, 120 and so on to
        // 420. The parameter pads get no horizontal lines, only the columns.
        for (int line = 1; line < 8; ++line) {
            context.fillRect({size.width * line / 8.0, 6, 1, size.height - 12});
            if (!has(name, "parameter")) context.fillRect({6, size.height * line / 8.0, size.width - 12, 1});
        }
        stroke(context, Path::roundedRect(box.insetBy(1, 1), 8), *shade(accent, 1.0, 0.5), 1.5);
    } else if (has(name, "icon-clef")) {
        // A treble clef beside a deck's key: the spine from the tail over the top hook, then
        // the spiral round the staff's middle; lit white while the key panel is open.
        const double w = size.width, h = size.height;
        // Only state 4 lights the clef; 5, active and pressed, keeps the dull ink.
        const platform::Ref<Color> ink = state == 4 ? Color::white(1.0) : Color::hsb(0.6111, 0.2, 0.4, 1.0);
        Path clef;
        clef.moveTo({0.40 * w, 0.94 * h});
        clef.curveTo({0.66 * w, 0.78 * h}, {0.30 * w, 0.30 * h}, {0.58 * w, 0.05 * h});
        // Ends at 0.22 of the width, which is also the leftmost point of the arc that follows
        // (0.52 less its radius of 0.30), so the spine runs on into the spiral. Moving either one
        // means moving the other.
        clef.curveTo({0.80 * w, 0.16 * h}, {0.30 * w, 0.36 * h}, {0.22 * w, 0.62 * h});
        clef.addArc({0.52 * w, 0.66 * h}, 0.30 * w, std::numbers::pi, std::numbers::pi * 2.55, false);
        stroke(context, clef, *ink, std::max(1.2, w / 9));
        context.setFillColor(*ink);
        context.fillEllipse({0.24 * w, 0.86 * h, 0.24 * w, 0.24 * w});
    } else if (has(name, "touch-indicator")) {
        context.setFillColor(*shade(accent, 1.0, 0.35));
        context.fillEllipse(box.insetBy(3, 3));
        stroke(context, Path::ellipse(box.insetBy(4, 4)), *Color::white(0.95), 3);
    } else if (has(name, "fx-starred")) {
        Path star;
        // Ten corners 36 degrees apart, in turn on an outer and an inner radius, make a
        // five-pointed star. In the 22-point picture the radii are 10 and 4.4; the start at minus
        // a quarter turn puts the first tip at the top, as y runs downwards.
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 == 0 ? size.width / 2 - 1 : size.width / 5;
            const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
            const Point at{size.width / 2 + radius * std::cos(angle), size.height / 2 + radius * std::sin(angle)};
            if (point == 0) star.moveTo(at);
            else star.lineTo(at);
        }
        star.closeSubpath();
        if (state == 4) {
            context.setFillColor(*Color::fromARGB(0xFFF2B01E));
            context.fillPath(star);
        } else {
            stroke(context, star, *Color::white(0.55), 1.5);
        }
    } else if (has(name, "eq-slider-groove")) {
        fillRounded(context, {size.width / 2 - 3, 4, 6, size.height - 8}, 3, *Color::white(0.02));
        context.setFillColor(*Color::white(1.0, 0.25));
        // Eleven ticks divide the travel evenly, leaving 8 points at both ends: in a height of 136
        // they stand at 8, 20 and so on to 128. Tick 5, at 68, marks the middle and runs nearly
        // the full width.
        for (int tick = 0; tick <= 10; ++tick) context.fillRect({2, 8 + (size.height - 16) * tick / 10.0, tick == 5 ? size.width - 4 : 6, 1});
    } else if (has(name, "slider-center")) {
        context.setFillColor(*Color::white(1.0, 0.5));
        context.fillRect(box);
    } else if (has(name, "background")) {
        context.drawLinearGradient({shade(*_palette.base, 1.25), _palette.base}, {}, {0, 0}, {0, size.height});
        context.setFillColor(*shade(*_palette.raised, 1.0, 0.35));
        for (double y = 24; y < size.height; y += 48) context.fillRect({0, y, size.width, 1});
    } else if (has(name, "cuepoint")) {
        const std::uint32_t colors[] = {0xFFFFFFFF, 0xFF8A8A8A, 0xFFE8342E, 0xFF3FD46A, 0xFF3A8EF0};
        // The colour words are capitalised here, unlike those of the pads, and has() respects
        // case. A name without one of them gets index 0, white.
        const std::size_t which = has(name, "Gray") ? 1 : has(name, "Red") ? 2 : has(name, "Green") ? 3 : has(name, "Blue") ? 4 : 0;
        context.setFillColor(*Color::fromARGB(colors[which]));
        context.fillEllipse(box.insetBy(1, 1));
        stroke(context, Path::ellipse(box.insetBy(1, 1)), *Color::white(0.0, 0.6), 1);
    } else if (has(name, "sticker")) {
        // The tape marker a DJ may stick on the record: a white strip from the label to the rim,
        // laid over the record only while the setting asks for it.
        const double label = size.width * 0.17;
        context.setFillColor(*Color::white(0.92));
        // Stops 2 points short of the label: on a 320-point record the label's radius is 54.4, so
        // the strip runs from 4 to 103.6 while the label begins at 105.6.
        context.fillRect({box.midX() - 2, 4, 4, box.midY() - label - 6});
        stroke(context, Path::rect({box.midX() - 2.5, 3.5, 5, box.midY() - label - 5}), *Color::white(0.6, 0.8), 1);
    } else if (has(name, "gloss")) {
        // A soft sheen from the top left, as a lamp over the deck would leave on it.
        context.clipToPath(Path::ellipse(box.insetBy(1, 1)));
        // The light fades out by 45 percent of the diagonal, stays absent until 70 and returns
        // faintly at the lower right. The clip set before it keeps the corners outside the disc
        // transparent.
        context.drawLinearGradient({Color::white(1.0, has(name, "vinyl") ? 0.16 : 0.10), Color::white(1.0, 0.0), Color::white(1.0, 0.0),
                                    Color::white(1.0, 0.05)},
                                   {0.0, 0.45, 0.7, 1.0}, {0, 0}, {size.width, size.height});
    } else if (has(name, "vinyl")) {
        context.setFillColor(*Color::white(0.05));
        context.fillEllipse(box);
        const double label = size.width * 0.17;
        // Rings 2.5 points apart run from the rim to just outside the label, 40 of them on a
        // 320-point record. Four steps make 10 points, so the remainder test picks out every
        // fourth ring: insets 3, 5.5 and 8 are dim and 10.5 is bright.
        for (double inset = 3; inset < size.width / 2 - label - 4; inset += 2.5)
            stroke(context, Path::ellipse(box.insetBy(inset, inset)), *Color::white(static_cast<int>(inset) % 10 < 3 ? 0.16 : 0.1), 0.6);
        context.setFillColor(accent);
        context.fillEllipse({box.midX() - label, box.midY() - label, label * 2, label * 2});
        context.setFillColor(*shade(accent, 0.6));
        context.fillEllipse({box.midX() - label * 0.55, box.midY() - label * 0.55, label * 1.1, label * 1.1});
        // the label's print, a light bar from the spindle outward, so that the record's angle shows
        context.setFillColor(*Color::white(0.92, 0.85));
        // Runs from 3 points inside the label's edge to the edge of the darker inner disc, at 0.55
        // of the label's radius. Apart from this bar the record looks the same at any angle.
        context.fillRect({box.midX() - 1.5, box.midY() - label + 3, 3, label * 0.45 - 3});
    } else if (has(name, "turntable")) {
        context.setFillColor(*shade(*_palette.raised, 1.4));
        context.fillEllipse(box);
        context.setFillColor(*shade(*_palette.base, 0.8));
        context.fillEllipse(box.insetBy(5, 5));
        // strobe dots on the rim turn with the platter
        context.setFillColor(*Color::white(0.55));
        // 72 dots at 5-degree steps close the circle exactly, so the count and the divisor 36 have
        // to change together. The 1.2 taken off is half a dot, which centres it on its radius.
        for (int dot = 0; dot < 72; ++dot) {
            const double angle = dot * std::numbers::pi / 36;
            const double radius = size.width / 2 - 9;
            context.fillEllipse({box.midX() + radius * std::cos(angle) - 1.2, box.midY() + radius * std::sin(angle) - 1.2, 2.4, 2.4});
        }
    } else if (has(name, "needle-mount")) {
        context.setFillColor(*shade(*_palette.raised, 1.6));
        context.fillEllipse(box.insetBy(4, 4));
        stroke(context, Path::ellipse(box.insetBy(4.5, 4.5)), *Color::white(1, 0.25), 1);
        context.setFillColor(*shade(*_palette.base, 0.7));
        context.fillEllipse(box.insetBy(size.width * 0.32, size.height * 0.32));
    } else if (has(name, "needle")) {
        // The arm hangs from its pivot (at 49, 71 in the landscape picture) to the headshell;
        // lifted, the headshell shows higher and paler.
        const double k = size.width / 98.0;
        // Only changes the tones; the geometry is the same for both. All coordinates are for the
        // 98-point picture and grow with k, which is about 1.49 for the 146-point portrait one.
        const bool up = has(name, "up");
        Path arm;
        arm.moveTo({49 * k, 20 * k});
        arm.lineTo({49 * k, 190 * k});
        arm.lineTo({38 * k, 262 * k});
        stroke(context, arm, *Color::white(up ? 0.7 : 0.85), 5 * k);
        context.setFillColor(*shade(*_palette.raised, 1.5));
        context.fillEllipse({33 * k, 5 * k, 32 * k, 32 * k});
        fillRounded(context, {26 * k, 258 * k, 24 * k, 40 * k}, 4 * k, up ? *Color::white(0.55) : *Color::white(0.9));
        context.setFillColor(accent);
        context.fillRect({30 * k, 288 * k, 16 * k, 5 * k});
    } else if (name.ends_with("pin") || name.ends_with("light")) {
        context.setFillColor(name.ends_with("light") ? accent : *Color::white(0.85));
        context.fillEllipse(box.insetBy(2, 2));
    } else if (has(name, "knob")) {
        // This branch has to come before the one for sliders: a knob's name may also contain
        // "speed-slider", and would then be drawn as a groove.
        fillRounded(context, box.insetBy(1, 1), std::min(size.width, size.height) / 4, *shade(*_palette.raised, 1.7));
        context.setFillColor(accent);
        context.fillRect({size.width / 2 - 1, 3, 2, size.height - 6});
    } else if (has(name, "speed-slider") || has(name, "slider-sampler") || name.ends_with("crossfader")) {
        fillRounded(context, box, 6, *shade(*_palette.base, 0.7));
        context.setFillColor(*shade(*_palette.raised, 1.4));
        // The longer side decides which way the groove runs: across for a 300 by 40 crossfader,
        // upright for a 40 by 300 speed slider.
        if (size.width > size.height) context.fillRect({8, size.height / 2 - 1, size.width - 16, 2});
        else context.fillRect({size.width / 2 - 1, 8, 2, size.height - 16});
    } else if (has(name, "display")) {
        fillRounded(context, box, 8, *Color::white(0.04));
        stroke(context, Path::roundedRect(box.insetBy(1, 1), 8), *shade(accent, 1.0, 0.6), 2);
    } else if (has(name, "corvandine")) {
        // A radius of half the height rounds the ends fully, into a pill.
        fillRounded(context, box, size.height / 2, has(name, "overlay") ? *shade(accent, 1.0, 0.35) : accent);
        paintSymbol(context, "play", {size.width / 2 - 10, size.height / 2 - 10, 20, 20}, *Color::whiteColor());
    } else if (has(name, "midibar-disclosure")) {
        Path chevron;
        chevron.moveTo({1.5, 1.5});
        chevron.lineTo({6, 6});
        chevron.lineTo({10.5, 1.5});
        stroke(context, chevron, *Color::white(0.9), 2);
    } else if (has(name, "midibar-lock")) {
        paintSymbol(context, "keylock", box, *Color::white(0.9));
    } else if (has(name, "icon-tab")) {
        // Passes the picture's own name on, so the words in it choose the symbol, where the
        // branches above name theirs outright.
        paintSymbol(context, name, box.insetBy(4, 4), state == 4 ? accent : *Color::white(0.7));
    } else if (has(name, "button-sample") && !has(name, "sampler")) {
        const auto color = padColor(name);
        fillRounded(context, box.insetBy(3, 3), 8, state == 1 ? *shade(*color, 0.7) : *color);
        stroke(context, Path::roundedRect(box.insetBy(3, 3), 8), *Color::white(1, has(name, "sample2") ? 0.9 : 0.25), has(name, "sample2") ? 3 : 1);
    } else {
        paintButton(context, name, state, box);
    }
}

// Takes the part of the name after the prefix. Buttons and the plain control return early; what
// remains is drawn as an encoder, so an unknown type also appears as an endless one with arrow
// heads.
void SkinPainter::paintControlType(GraphicsContext& context, std::string_view type, Size size) const
{
    const platform::Ref<Color> ink = Color::white(0.3);
    const Color& accent = *_palette.accent;
    const Rect box{0, 0, size.width, size.height};
    const Point centre{size.width / 2, size.height / 2};
    if (type == "button" || type == "button-blinking") {
        stroke(context, Path::roundedRect(box.insetBy(3, 3), 5), *ink, 1.5);
        context.setFillColor(accent);
        context.fillEllipse(box.insetBy(9, 9));
        if (type == "button-blinking")
            for (const double corner : {5.0, size.width - 7.0}) context.fillEllipse({corner, 5, 2, 2});
        return;
    }
    if (type == "control") {
        context.setFillColor(*ink);
        context.fillRect({centre.x - 1, 3, 2, size.height - 6});
        // The cap sits just below the middle of its track, from 15 to 21 in a 28-point picture.
        fillRounded(context, {centre.x - 7, centre.y + 1, 14, 6}, 2, accent);
        return;
    }
    // The encoders: a knob with its pointer; how it counts marks the ring round it.
    stroke(context, Path::ellipse(box.insetBy(8, 8)), *ink, 1.5);
    // With y downwards, minus a quarter turn points straight up, matching the middle mark that
    // this type gets on its ring; the others point to the upper right.
    const double pointer = type == "rotary-64" ? -std::numbers::pi / 2 : -std::numbers::pi / 4;
    Path line;
    line.moveTo(centre);
    line.lineTo({centre.x + 5 * std::cos(pointer), centre.y + 5 * std::sin(pointer)});
    stroke(context, line, accent, 2);
    constexpr double radius = 10;
    const auto onRing = [&](double angle) { return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}; };
    Path ring;
    if (type == "rotary-absolute") {
        // An end to end scale: from the lower left round the top to the lower right.
        ring.moveTo(onRing(std::numbers::pi * 0.75));
        // Angles grow clockwise on the picture, so this sweeps 270 degrees over the top and leaves
        // the gap at the bottom.
        ring.addArc(centre, radius, std::numbers::pi * 0.75, std::numbers::pi * 2.25, false);
    } else {
        // Endless both ways, with arrow heads at the two ends; the centred kind marks its middle.
        ring.moveTo(onRing(std::numbers::pi * 0.9));
        ring.addArc(centre, radius, std::numbers::pi * 0.9, std::numbers::pi * 2.1, false);
        for (const double end : {std::numbers::pi * 0.9, std::numbers::pi * 2.1}) {
            const Point at = onRing(end);
            // Each head is a small V with its tip on the end of the arc and its arms 2 points
            // higher, so both point downwards, away from the arc.
            ring.moveTo({at.x - 2.5, at.y - 2});
            ring.lineTo(at);
            ring.lineTo({at.x + 2.5, at.y - 2});
        }
        if (type == "rotary-64") {
            ring.moveTo({centre.x, centre.y - radius - 2.5});
            ring.lineTo({centre.x, centre.y - radius + 2.5});
        }
    }
    stroke(context, ring, accent, 1.5);
}

// Chooses a face and an ink by state, draws the face unless the name belongs to a frameless kind,
// and leaves the symbol to paintSymbol(). A state outside the listed ones keeps the normal
// colours.
void SkinPainter::paintButton(GraphicsContext& context, std::string_view name, std::uint64_t state, const Rect& box) const
{
    const bool frameless = has(name, "frameless") || has(name, "overlay") || has(name, "pitchbend") || has(name, "crossfader-");
    const Color& accent = *_palette.accent;
    platform::Ref<Color> face = _palette.raised, ink = Color::white(0.85);
    switch (state) {
    case 1: face = shade(*_palette.raised, 0.7), ink = Color::white(1.0); break;
    case 2: face = shade(*_palette.raised, 1.0, 0.4), ink = Color::white(0.5, 0.6); break;
    case 4: face = _palette.accent, ink = Color::whiteColor(); break;
    case 5: face = shade(accent, 0.75), ink = Color::whiteColor(); break;
    default: break;
    }
    if (!frameless) {
        fillRounded(context, box.insetBy(2, 2), 8, *face);
        stroke(context, Path::roundedRect(box.insetBy(2.5, 2.5), 8), *Color::white(1, 0.12), 1);
    } else if (state & 4) {
        ink = _palette.accent;
    }
    // The symbol gets a centred square of half the shorter side: 24 points at (20, 12) on a 64 by
    // 48 button.
    const double side = std::min(box.width, box.height) * 0.5;
    paintSymbol(context, name, {box.midX() - side / 2, box.midY() - side / 2, side, side}, *ink);
}

// Draws the first symbol whose word is in the name, scaled to box. Words for a function are tested
// before those for a place or direction, so a name with both "loop" and "left" gets the loop and
// not an arrow. A new word has to go above any word that its names also contain.
void SkinPainter::paintSymbol(GraphicsContext& context, std::string_view name, const Rect& box, const Color& ink) const
{
    context.setFillColor(ink);
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    Path path;
    if (has(name, "play")) {
        path.moveTo({x + w * 0.2, y});
        path.lineTo({x + w * 0.95, y + h / 2});
        path.lineTo({x + w * 0.2, y + h});
        path.closeSubpath();
        context.fillPath(path);
    } else if (has(name, "record")) {
        // Replaces the ink with a fixed red, so the state of a record button shows in its face and
        // not in this dot.
        context.setFillColor(*Color::fromARGB(0xFFE0403A));
        context.fillEllipse(box.insetBy(w * 0.15, h * 0.15));
    } else if (has(name, "keylock") || name == "lock") {
        // The upper half circle is centred on the top edge of the body, at 0.45 of the height, so
        // the shackle's ends meet it.
        path.addArc({box.midX(), y + h * 0.45}, w * 0.25, std::numbers::pi, 2 * std::numbers::pi, false);
        stroke(context, path, ink, std::max(1.5, w * 0.1));
        context.fillRect({x + w * 0.15, y + h * 0.45, w * 0.7, h * 0.5});
    } else if (has(name, "sync")) {
        stroke(context, Path::ellipse(box.insetBy(w * 0.1, h * 0.1)), ink, std::max(1.5, w * 0.1));
        context.fillRect({x + w * 0.4, y, w * 0.2, h * 0.35});
    } else if (has(name, "addsong") || has(name, "plus")) {
        context.fillRect({x + w * 0.42, y + h * 0.1, w * 0.16, h * 0.8});
        context.fillRect({x + w * 0.1, y + h * 0.42, w * 0.8, h * 0.16});
    } else if (has(name, "minus")) {
        context.fillRect({x + w * 0.1, y + h * 0.42, w * 0.8, h * 0.16});
    } else if (has(name, "off")) {
        // Starts the path where the arc begins. The arc then sweeps 300 degrees and leaves 60 open
        // at the top, centred on the upright bar.
        path.moveTo({box.midX() + w * 0.38 * std::cos(-std::numbers::pi / 3), box.midY() + w * 0.38 * std::sin(-std::numbers::pi / 3)});
        path.addArc({box.midX(), box.midY()}, w * 0.38, -std::numbers::pi / 3, std::numbers::pi * 4 / 3, false);
        stroke(context, path, ink, std::max(1.5, w * 0.1));
        context.fillRect({x + w * 0.44, y, w * 0.12, h * 0.5});
    } else if (has(name, "sampler") || has(name, "cuepoints") || has(name, "pad")) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                fillRounded(context, {x + column * w * 0.55, y + row * h * 0.55, w * 0.45, h * 0.45}, 2, ink);
    } else if (has(name, "waveform") || has(name, "slice")) {
        for (int bar = 0; bar < 7; ++bar) {
            // A sine at uneven steps gives bars that look irregular but come out the same on each
            // drawing, between 0.3 and 1.0 of the height: the first is 0.3, the second about 0.97.
            // The bar width, a seventh less 2 points, is positive only in a box wider than 14.
            const double height = h * (0.3 + 0.7 * std::abs(std::sin(bar * 1.3)));
            context.fillRect({x + bar * w / 7 + 1, box.midY() - height / 2, w / 7 - 2, height});
        }
    } else if (has(name, "tools") || has(name, "settings") || has(name, "eq") || has(name, "edit")) {
        for (int line = 0; line < 3; ++line) {
            context.fillRect({x, y + h * (0.15 + 0.3 * line), w, h * 0.1});
            // The knobs move right from line to line, with centres at 0.2, 0.45 and 0.7 of the
            // width, like sliders at different settings.
            context.fillEllipse({x + w * (0.2 + 0.25 * line) - w * 0.1, y + h * (0.2 + 0.3 * line) - h * 0.15, w * 0.2, h * 0.2});
        }
    } else if (has(name, "automix") || has(name, "loop")) {
        path.moveTo({box.midX() + w * 0.38, box.midY()});
        // Sweeps 288 degrees from the right-hand side, leaving the gap at the upper right.
        path.addArc({box.midX(), box.midY()}, w * 0.38, 0, std::numbers::pi * 1.6, false);
        stroke(context, path, ink, std::max(1.5, w * 0.1));
    } else if (has(name, "precue")) {
        path.moveTo({box.midX() - w * 0.4, y + h * 0.6});
        // The band ends at 0.1 and 0.9 of the width, the middle of the two ear cups, whose tops
        // reach a little above its ends so that no gap shows.
        path.addArc({box.midX(), y + h * 0.6}, w * 0.4, std::numbers::pi, 2 * std::numbers::pi, false);
        stroke(context, path, ink, std::max(1.5, w * 0.1));
        context.fillRect({x, y + h * 0.55, w * 0.2, h * 0.4});
        context.fillRect({x + w * 0.8, y + h * 0.55, w * 0.2, h * 0.4});
    } else if (has(name, "info")) {
        context.fillEllipse({x + w * 0.4, y, w * 0.2, h * 0.2});
        context.fillRect({x + w * 0.4, y + h * 0.35, w * 0.2, h * 0.65});
    } else if (has(name, "spotify")) {
        for (int arc = 0; arc < 3; ++arc) {
            Path curve;
            curve.moveTo({x + w * 0.1, y + h * (0.3 + 0.2 * arc)});
            curve.curveTo({x + w * 0.4, y + h * (0.2 + 0.2 * arc)}, {x + w * 0.6, y + h * (0.2 + 0.2 * arc)},
                          {x + w * 0.9, y + h * (0.35 + 0.2 * arc)});
            stroke(context, curve, ink, std::max(1.5, w * 0.08));
        }
    } else if (has(name, "jump") || has(name, "loadpack") || has(name, "left") || has(name, "right") || has(name, "deck")) {
        // Only "left" and "deck1" turn the arrow; the other names that come here, "jump" and
        // "loadpack" among them, point right unless they contain one of those two.
        const bool leftward = has(name, "left") || has(name, "deck1");
        path.moveTo({leftward ? x + w * 0.8 : x + w * 0.2, y + h * 0.1});
        path.lineTo({leftward ? x + w * 0.2 : x + w * 0.8, y + h * 0.5});
        path.lineTo({leftward ? x + w * 0.8 : x + w * 0.2, y + h * 0.9});
        stroke(context, path, ink, std::max(1.5, w * 0.12));
    } else if (has(name, "bpm") || has(name, "fx")) {
        stroke(context, Path::ellipse(box.insetBy(w * 0.1, h * 0.1)), ink, std::max(1.5, w * 0.08));
        context.fillEllipse(box.insetBy(w * 0.4, h * 0.4));
    } else if (has(name, "blank")) {
        // a face that carries its label in text
    } else {   // "set" and anything else: a ring
        stroke(context, Path::ellipse(box.insetBy(w * 0.15, h * 0.15)), ink, std::max(1.5, w * 0.12));
    }
}
