#pragma once

#include "Platform/Foundation/Object.h"

#include <string>

/// An item of the recordings and sample lists as their cells see it: the recordings and the
/// sampler's presets adopt it. Main thread.
class QBLibraryItem : public platform::Object {
public:
    /// The item's audio file.
    virtual std::string path() const = 0;
    /// Whether it may be loaded onto a deck now.
    virtual bool canLoad() const = 0;
};
