#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

/// Recolouring of the library's marks and button backgrounds with one colour. Makes a new
/// image and never changes its argument; any thread but the render thread (the themes call it
/// while they build their style sets).

/// A new image of the receiver's size in points at the main screen's scale, its opaque parts
/// filled with `color` and its transparency kept: the colour is laid over the receiver where
/// it has coverage (a translucent colour lets the receiver show through in proportion). The
/// receiver is stretched to fill the whole bitmap; empty for an empty image.
platform::Ref<platform::Image> tintedImageWithColor(const platform::Image& image, const platform::Color& color);
