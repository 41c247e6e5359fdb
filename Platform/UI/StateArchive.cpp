/*
 * Turns archive bytes into a dictionary of keyed values and back, refusing a root of another kind.
 */
#include "Platform/UI/StateArchive.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"

namespace platform {

Result<StateArchive> StateArchive::read(const Data& archive, const std::vector<std::string>& allowedClasses)
{
    Result<Value> root = ArchiveReader::unarchiveValue(archive, allowedClasses);
    if (!root) return root.error();
    if (!root->isDictionary()) return Error("the saved state is not a keyed archive of a dictionary");
    StateArchive state;
    state._values = root->asDictionary();
    return state;
}

Result<Data> StateArchive::archived() const
{
    return ArchiveWriter::archive(Value(_values));
}

// The typed decoders in the header go through here, so an absent key reaches their conversions as
// a default `Value`.
Value StateArchive::decodeValue(std::string_view key) const
{
    const auto found = _values.find(key);
    return found == _values.end() ? Value() : found->second;
}

}  // namespace platform
