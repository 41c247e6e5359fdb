#pragma once
#include "Platform/Foundation/ValueTransformer.h"

#include <string>

/// Turns a key index (0 to 23: an even index a major key, the odd one after it its relative
/// minor; -1 no key) into the key's name: the major name for both, or with the setting
/// "DJMakeMinorMajorKeyDistinction" the minor's own name. One way only; any thread but the
/// render thread.
class KeySignatureIndexTransformer : public platform::ValueTransformer {
    QB_OBJECT(KeySignatureIndexTransformer)
public:
    static inline const std::string kMinorMajorDistinctionSetting = "DJMakeMinorMajorKeyDistinction";

    /// The name of a number's key; empty for no key or an index out of range (logged); none
    /// for anything but a number.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    /// The name of key `index`, empty for no key or one out of range (logged).
    static std::string keyName(int index, bool minorMajorDistinction);
};
