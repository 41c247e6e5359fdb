/*
 * Runs one search over the media library's index and turns the paths found into a scored results
 * group. The lookup and the type filter run in main(), which then hands the paths to publish() on
 * the main thread, where the group is built and stored. Results and error are shared between
 * threads under _lock. Each path through the code ends in setExecuting(false), called by main(),
 * by publish() or by the observer of cancellation set up in the constructor.
 */
#include "Pellucor/sources/KWCFileSystemFileSearchOperation.h"

#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/KWCFileSystemSource.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaLibrary.h"

using platform::Ref;

const platform::ClassInfo& KWCFileSystemFileSearchOperation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCFileSystemFileSearchOperation>("KWCFileSystemFileSearchOperation",
                                                                                             VQCOperation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCFileSystemFileSearchOperation);

KWCFileSystemFileSearchOperation::KWCFileSystemFileSearchOperation(std::vector<platform::URL> searchScopeURLs,
                                                                   std::set<std::string> contentTypes, std::string searchTerm,
                                                                   const Ref<KWCFileSystemSource>& source)
    : _searchScopeURLs(std::move(searchScopeURLs)), _contentTypes(std::move(contentTypes)), _searchTerm(std::move(searchTerm)),
      _source(source)
{
    // Whoever waits for a cancelled search hears of its end now, not when the index answers.
    _cancelObservation = observe(platform::KeyPath(kIsCancelled.name()), platform::Observe::none, [this](const platform::Change&) {
        if (isCancelled()) setExecuting(false);
    });
}

Ref<KWCMediaObjectSearchResultsGroup> KWCFileSystemFileSearchOperation::searchResults() const
{
    // publish() writes this field on the main thread while callers may read from another, so the
    // reference is copied out under the lock.
    const std::lock_guard guard(_lock);
    return _searchResults;
}

std::optional<platform::Error> KWCFileSystemFileSearchOperation::error() const
{
    const std::lock_guard guard(_lock);
    return _error;
}

// Splits at "*" and ASCII white space, so "foo*bar  baz" gives "foo", "bar" and "baz". Runs of
// separators add nothing because an empty word is not pushed. Other bytes are kept as they are, so
// multi-byte UTF-8 characters stay whole.
std::vector<std::string> KWCFileSystemFileSearchOperation::searchWords(std::string_view term)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : term) {
        if (c == '*' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!word.empty()) words.push_back(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    // The last word has no separator after it to push it.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

void KWCFileSystemFileSearchOperation::main()
{
    // Ending here leaves both searchResults() and error() empty.
    if (_searchScopeURLs.empty() || isCancelled()) {
        setExecuting(false);
        return;
    }
    std::string text;
    for (const std::string& word : searchWords(_searchTerm)) text += word + ' ';
    std::vector<std::string> found;
    std::optional<platform::Error> error;
    // A term made only of separators, such as "* *", leaves the text empty. The index is then not
    // asked, and publish() still gets an empty list, which becomes an empty group.
    if (!text.empty()) {
        const Ref<platform::MediaLibrary> library = _library ? _library : platform::MediaLibrary::defaultMediaLibrary();
        if (!library) {  // the process is exiting
            setExecuting(false);
            return;
        }
        std::vector<std::string> folders;
        for (const platform::URL& scope : _searchScopeURLs) folders.push_back(scope.path());
        if (auto records = library->searchInFolders(text, folders)) {
            for (const platform::MusicLibraryRecord& record : *records) {
                std::string path = library->absolutePath(record);
                // The type comes from the extension alone; the file is not opened.
                const std::string type = platform::UniformType::forFileExtension(platform::paths::extension(path));
                if (_contentTypes.empty() || _contentTypes.contains(type)) found.push_back(std::move(path));
            }
        } else {
            // `found` stays empty here, so the error is stored next to a group without objects.
            error = records.error();
        }
    }
    if (isCancelled()) return;  // it finished when it was cancelled
    // Groups and their objects live on the main thread.
    platform::mainQueue().async([self = platform::retained(this), found = std::move(found), error = std::move(error)] {
        self->publish(found, error);
    });
}

// Main thread. The source is held weakly and the search may have been cancelled since main()
// queued this call; in either case the results stay null, but the end is still reported.
void KWCFileSystemFileSearchOperation::publish(const std::vector<std::string>& paths, std::optional<platform::Error> error)
{
    const Ref<KWCFileSystemSource> source = _source.lock();
    Ref<KWCMediaObjectSearchResultsGroup> results;
    if (source && !isCancelled()) {
        results = platform::make<KWCMediaObjectSearchResultsGroup>(source);
        results->setTypeIdentifier(std::string(KWCFileSystemSearchResultsGroupTypeIdentifier));
        results->setPresentationClass(&KWCMediaGroupMediaObjectsPresentation::staticClassInfo());
        results->setLoaded(true);
        KWCMediaObjectArray objects;
        platform::ValueArray scores;
        // With four paths the scores are 1.0, 0.75, 0.5 and 0.25; if the second file is gone, 1.0,
        // 0.5 and 0.25 remain. An empty list never reaches the division.
        const auto count = static_cast<float>(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // A file gone since it was indexed is left out; the others keep the scores of their places.
            if (!platform::FileManager::exists(paths[i])) continue;
            objects.push_back(platform::make<KWCFileSystemMediaObject>(platform::URL::fileURL(paths[i]), source));
            scores.emplace_back((count - static_cast<float>(i)) / count);
        }
        results->addSearchResultsScores(objects, scores);
    }
    {
        const std::lock_guard guard(_lock);
        _searchResults = std::move(results);
        _error = std::move(error);
    }
    // Comes after the results are stored and the lock is released: whoever reacts to the end can
    // call searchResults(), which takes the same non-recursive mutex.
    setExecuting(false);
}
