#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Size.h"

/// The library's image routines: scaling to a size in points at the screen's scale, and
/// centre crops. They make new images and never change their argument; any thread but the
/// render thread.

/// A new image of `points` (rounded out to whole points) at the main screen's scale, the
/// receiver drawn into it stretched to fill; empty for an empty image or size.
platform::Ref<platform::Image> imageScaledToSize(const platform::Image& image, platform::Size points);

/// The rectangle of `size` cut from the middle of the receiver's bitmap, its origin half the
/// difference of the sizes rounded down; scale 1. Where the bitmap is smaller, only the part
/// of that rectangle that lies on it.
platform::Ref<platform::Image> imageCroppedToSize(const platform::Image& image, platform::Size size);

/// A square of `side` pixels from the middle of `image` at scale 1: a picture smaller than the
/// square in either direction is first enlarged, its aspect kept, until it covers it; a larger
/// one is cut without scaling.
platform::Ref<platform::Image> imageCroppedToSquare(const platform::Image& image, int side);
