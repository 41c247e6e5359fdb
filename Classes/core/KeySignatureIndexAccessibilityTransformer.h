#pragma once
#include "Classes/core/KeySignatureIndexTransformer.h"

/// The spoken form of a key: "-" for no key, else the localised text of "Key-<name>".
class KeySignatureIndexAccessibilityTransformer : public KeySignatureIndexTransformer {
    QB_OBJECT(KeySignatureIndexAccessibilityTransformer)
public:
    platform::Value transformedValue(const platform::Value& value) const override;
};
