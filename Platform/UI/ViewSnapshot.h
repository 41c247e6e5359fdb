#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"

namespace platform {

class Image;
class View;

/// A picture of a view and everything below it as it shows now (hidden views left out), the
/// size of its bounds at `scale` pixels a point: on a transparent ground, or on black when
/// `opaque`. Animations are drawn at the values they have reached. Main thread.
PLATFORM_API Ref<Image> snapshotOfView(View& view, bool opaque, double scale);

}  // namespace platform
