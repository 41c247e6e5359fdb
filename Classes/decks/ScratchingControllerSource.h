#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

class Turntable;

/// Where each deck's scratching controller comes from: the application's control model, whose
/// deck nodes own the controllers and which stands above the engine, so the audio controller
/// reaches it only through this interface when it builds the graph. Main thread.
class ScratchingControllerSource {
public:
    virtual ~ScratchingControllerSource() = default;

    /// The controller that scratches `deck`, made on first use; null for a deck the source
    /// does not know.
    virtual platform::Ref<platform::Object> scratchingControllerForTurntable(Turntable& deck) = 0;

    /// The application's source, or null before the control model exists.
    static ScratchingControllerSource* application() noexcept;
    /// Installs the application's source (null removes it); it must outlive its installation.
    static void setApplication(ScratchingControllerSource* source) noexcept;
};
