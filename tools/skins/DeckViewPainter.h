#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Image.h"

#include <string>
#include <vector>

/// Draws the pictures of the deck views: the meters' LEDs and strips and the colour tables
/// ("masks") the waveforms are coloured with, each by its file name. A mask is a table of the
/// sound's hue: the GL detail mask by row (hue × 1.5, up to 0.9, from the bottom) with the band
/// from its bottom edge to its top edge across, the overview's by column (hue across) from a
/// bar's root in the middle to its tip at the top. Any thread.
class DeckViewPainter {
public:
    /// Every file it draws.
    static std::vector<std::string> files();
    /// The picture of `file` at `scale` pixels a point; null for a file it does not know.
    static platform::Ref<platform::Image> draw(const std::string& file, double scale);
};
