#pragma once
#include "Pellucor/model/KWCMediaObjectSearchResultsGroup.h"
#include "Pellucor/model/VQCOperation.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Media/MediaLibrary.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class KWCFileSystemSource;

/// The type identifier of a file search's results group.
inline constexpr std::string_view KWCFileSystemSearchResultsGroupTypeIdentifier = "com.corvandine.FileSystem.SearchResults";

/// One search of the file-system source: the files under its scope folders whose type is
/// exactly one of the content types (any type when none is given) and whose tags or name
/// hold every word of the term, looked up in the music library's index, which covers the
/// program's own folders. "*" separates words like a space and empty words are dropped; each
/// word is matched literally and reaches the index only as a bound value. The results group
/// holds file objects of the source in index order, the first scored 1.0 and each next one
/// 1/n less. Runs on the source's queue; the group is made on the main thread. A cancelled
/// search finishes at once and gives no results. Counted; any thread.
class KWCFileSystemFileSearchOperation : public VQCOperation {
    QB_OBJECT(KWCFileSystemFileSearchOperation)
public:
    KWCFileSystemFileSearchOperation() = default;
    KWCFileSystemFileSearchOperation(std::vector<platform::URL> searchScopeURLs, std::set<std::string> contentTypes,
                                     std::string searchTerm, const platform::Ref<KWCFileSystemSource>& source);

    const std::vector<platform::URL>& searchScopeURLs() const noexcept { return _searchScopeURLs; }
    const std::set<std::string>& contentTypes() const noexcept { return _contentTypes; }
    const std::string& searchTerm() const noexcept { return _searchTerm; }
    /// The library whose index is searched; the process's one when none is set. Before start.
    void setMediaLibrary(platform::Ref<platform::MediaLibrary> library) { _library = std::move(library); }

    /// Set when the search has ended with results; none without scopes, when cancelled, or when
    /// the source is gone.
    platform::Ref<KWCMediaObjectSearchResultsGroup> searchResults() const;
    /// Why the index could not be searched, if it could not.
    std::optional<platform::Error> error() const;

    void main() override;

    /// The words of `term` that are looked for: "*" counts as a space, empty words are left out.
    static std::vector<std::string> searchWords(std::string_view term);

private:
    /// What the index found: absolute paths in result order.
    void publish(const std::vector<std::string>& paths, std::optional<platform::Error> error);

    std::vector<platform::URL> _searchScopeURLs;
    std::set<std::string> _contentTypes;
    std::string _searchTerm;
    platform::Weak<KWCFileSystemSource> _source;
    platform::Ref<platform::MediaLibrary> _library;
    platform::Observation _cancelObservation;

    mutable std::mutex _lock;  // guards the results
    platform::Ref<KWCMediaObjectSearchResultsGroup> _searchResults;
    std::optional<platform::Error> _error;
};
