#pragma once

#include "Fuzz/FuzzTarget.h"
#include "Platform/Foundation/Value.h"

#include <vector>

namespace qbfuzz {

/// A dictionary with every kind a property list holds, edge values among them: the start of
/// the property-list, archive and settings seeds.
platform::ValueDictionary everyKindDictionary();

/// The property-list readers (binary and XML) and the keyed-archive reader, with and without
/// allowed classes.
std::vector<FuzzTarget> propertyListTargets();

}  // namespace qbfuzz
