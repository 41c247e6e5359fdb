#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

namespace platform {

/// Writes binary property lists ("bplist00") whose bytes depend on the value alone, never on
/// where its parts lie in memory: objects in depth-first order, each distinct string, number,
/// date, data and UID stored once, integers, counts, offsets and references in their smallest
/// form. Refuses what PropertyList::write refuses. Stateless; any thread.
class BinaryPropertyListWriter {
public:
    static Result<Data> write(const Value& value, PropertyList::UIDs uids);
};

}  // namespace platform
