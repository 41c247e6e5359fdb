#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

/// What a value must be to have a property-list form, shared by the XML and the binary writer
/// so that both refuse the same values with the same words.
namespace platform::plistcheck {

/// The error of a write that fails: the property-list domain, code "unsupported".
Error unwritable(std::string description);

/// Text a property list can store: UTF-8 without a zero byte, which would cut it short. Empty
/// when it can; else the fault, naming the text as `what`.
std::string textFault(std::string_view text, std::string_view what);

/// Empty when a container at `depth` may be written, else the fault.
std::string depthFault(std::size_t depth);

/// Empty when a date of `seconds` since 2001 has a form in `format`, else the fault.
std::string dateFault(double seconds, PropertyList::Format format);

/// The fault of a value of `kind`, which has no property-list form.
std::string kindFault(ValueKind kind);

}  // namespace platform::plistcheck
