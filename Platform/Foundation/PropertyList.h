#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// Reading and writing property lists (XML and binary) with the platform's type mapping:
/// dictionaries, arrays, strings, integers (int64, or uint64 above its range), reals
/// (float64), Booleans, dates and data. Malformed input gives an error, never a crash.
/// Stateless; any thread.
class PLATFORM_API PropertyList {
public:
    enum class Format : std::uint8_t { xml, binary };
    /// Whether UIDs (keyed-archive references, boxed as PropertyListUID) may appear. Only the
    /// archive layer keeps them; everywhere else a UID is a fault in the input. XML has no UID
    /// element: a UID is written, and with `keep` read, as a dictionary holding only "CF$UID".
    enum class UIDs : std::uint8_t { reject, keep };

    /// Containers nested deeper than this are refused, so hostile input cannot exhaust the stack.
    static constexpr std::size_t kMaximumDepth = 512;

    /// Reads either format, told apart by its first bytes. Texts (strings and keys) that are
    /// not UTF-8 or hold a zero byte are repaired with replacement characters, so whatever is
    /// read can be written again.
    static Result<Value> read(const Data& data, UIDs uids = UIDs::reject);
    /// Reads a file; the error names the file, and one warning does when texts were repaired.
    /// Blocks on the file system.
    static Result<Value> readFile(const std::string& path, UIDs uids = UIDs::reject);
    /// The same for a file that may hold at most `maximumBytes`: a longer one is refused, naming
    /// the file, before anything is read or allocated.
    static Result<Value> readFile(const std::string& path, std::uint64_t maximumBytes, UIDs uids = UIDs::reject);
    /// Fails for a value that has no property-list form (none, null, objects, URLs, boxed
    /// values other than kept UIDs, strings that are not UTF-8 or hold a zero byte, dates that
    /// are not finite or, in XML, lie outside the years 1 to 9999). XML keeps whole seconds.
    /// Equal values give the same binary bytes.
    static Result<Data> write(const Value& value, Format format, UIDs uids = UIDs::reject);
    /// Writes through FileManager::writeAtomically, so a crash never leaves a half-written
    /// file. Blocks on the file system.
    static VoidResult writeFile(const Value& value, const std::string& path, Format format, UIDs uids = UIDs::reject);
};

}  // namespace platform
