#pragma once
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QBTrack;

/// What the history's screens, its exports and its controller read of a DJ set: a display
/// name, the name of its file in the sessions folder, its tracks, its dates and free
/// attributes stored with it. Adopted by the current and the stored session, and what the
/// library sees of a set. Main thread.
class QBHistorySession : public VQMediaHistorySession {
public:
    /// The wall clock, or the tests' own.
    using Clock = std::function<platform::Date()>;

    virtual ~QBHistorySession() = default;

    virtual std::string name() const = 0;
    /// Renames the session and its file; a name that cannot name a file in the sessions folder,
    /// or names one that exists, is refused (logged).
    virtual void setName(const std::string& name) = 0;
    /// Whether `name` may be given: not empty, a plain file name, and the own name or one no
    /// session file has.
    virtual bool validateName(const std::string& name) const = 0;
    /// The file's name without its extension.
    virtual std::string fileName() const = 0;
    virtual std::vector<platform::Ref<QBTrack>> sessionTracks() = 0;
    virtual std::optional<platform::Date> startDate() = 0;
    virtual std::optional<platform::Date> endDate() = 0;
    virtual platform::Value attributeForKey(const std::string& key) = 0;
    /// None removes the attribute.
    virtual void setAttributeForKey(const platform::Value& value, const std::string& key) = 0;

    /// The session file's extension.
    static inline const std::string kExtension = "plist";
    /// The largest session file that is read, in bytes: a set of many thousand tracks.
    static constexpr std::uint64_t kMaximumFileBytes = 16u << 20;
    /// `text` made into a file name: "/" and NUL become "-", leading dots and white space go;
    /// empty when nothing is left or only "." or "..".
    static std::string safeFileName(const std::string& text);
    /// `name` is a file name as it stands.
    static bool isPlainFileName(const std::string& name) { return !name.empty() && safeFileName(name) == name; }
    /// The path of the session file `fileName` in `folder`.
    static std::string sessionPath(const std::string& folder, const std::string& fileName);
};
