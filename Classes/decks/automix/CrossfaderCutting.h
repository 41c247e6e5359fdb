#pragma once
#include "Platform/Foundation/WeakInterface.h"

/// Whether a crossfader cut (an auto-cut or a modifier cut from a controller) is under way:
/// automix takes a crossfader that reached an end during a cut for a cut, not a landing. The
/// application's MIDI mixer node answers it, and stands above the model, so automix reaches it
/// only through this interface. Main thread.
class CrossfaderCutting {
public:
    virtual ~CrossfaderCutting() = default;
    virtual bool isCutting() const = 0;

    /// The application's answer, none before the MIDI model exists; held weakly.
    static platform::WeakInterface<CrossfaderCutting>& application();
    /// Whether the application's answer is yes.
    static bool applicationIsCutting();
};
