#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Value.h"

/// Packed float arrays as byte strings: each number a big-endian IEEE-754 single, no header.
/// Stateless; any thread.
class QBPackedData {
public:
    QBPackedData() = delete;

    /// The numbers of `array` packed; a value that is no number packs as 0.
    static platform::Data dataWithFloatsArray(const platform::ValueArray& array);
    /// The floats of `data` as float numbers; a trailing partial float is dropped.
    static platform::ValueArray floatsArray(const platform::Data& data);
};
