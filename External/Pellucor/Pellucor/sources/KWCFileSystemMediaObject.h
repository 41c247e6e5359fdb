#pragma once
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Operation.h"

#include <atomic>
#include <mutex>
#include <string_view>

/// The attribute key of a file's creation date.
inline constexpr std::string_view KWCFileSystemMediaObjectCreationDateKey = "createdDate";

/// The media object of one audio or video file reached by a file URL: a file of a granted
/// folder, a search result, a file found again from a bookmark. Made from the URL alone; the
/// tags are read on first demand on the class's attribute queue (five at a time) and applied
/// on the main thread; artwork is read from the file only when an image is asked for. Its
/// source identifier is "file" when it has no source, so the URIs and image keys of files
/// re-made from bookmarks stay file ones. Main thread, but for what its base allows.
class KWCFileSystemMediaObject : public KWCMediaObject {
    QB_OBJECT(KWCFileSystemMediaObject)
public:
    static inline const platform::Key kLoadingAttributes{"loadingAttributes"};
    /// The bounds of a file's video picture.
    static constexpr int kFileVideoThumbnailSide = 256;

    KWCFileSystemMediaObject() = default;
    /// Keeps `fileURL` and `source` (or none) and the content type of the file's extension;
    /// reads nothing from the file.
    KWCFileSystemMediaObject(const platform::URL& fileURL, const platform::Ref<KWCMediaSource>& source);
    /// Cancels the attribute load in flight.
    ~KWCFileSystemMediaObject() override;

    /// The object of the file the bookmark finds, without a source; null, and one log line
    /// naming the stored path, when it finds none.
    static platform::Ref<KWCFileSystemMediaObject> fileSystemMediaObjectFromURLBookmarkData(const platform::Data& bookmark);

    /// The URL's absolute string.
    std::string identifier() const override;
    /// The source's identifier, "file" without one.
    std::string sourceIdentifier() const override;
    /// None while the first load runs; asking starts it when none has run.
    std::optional<platform::ValueDictionary> attributes() const override;
    /// Stores the attributes and posts the attributes notification. Main thread.
    void setAttributes(platform::ValueDictionary attributes);
    /// Schedules one reading of the file's tags, replacing a load in flight. Main thread.
    void loadAttributes();
    /// From the start of a load until its results are applied.
    bool isLoadingAttributes() const noexcept { return _loadingAttributes.load(std::memory_order_acquire); }
    /// The load in flight or last run, or null.
    platform::Ref<platform::Operation> loadOperation() const;
    /// The first decodable picture of the file's tags, or null (one log line for an
    /// undecodable one). Reads the file: worker threads.
    platform::Ref<platform::Image> artworkImage() const override;

    /// The attribute queue, at most five loads at a time.
    static platform::Ref<platform::OperationQueue> queue();

protected:
    std::pair<int, int> videoThumbnailBounds() const override { return {kFileVideoThumbnailSide, kFileVideoThumbnailSide}; }
    void attributesWanted() const override;

private:
    /// Puts the results of a finished load in place, in the order observers expect.
    void applyLoad(const std::string& name, std::optional<platform::Date> modified, platform::ValueDictionary attributes);

    mutable std::mutex _loadLock;  // guards _loadOperation
    platform::Ref<platform::Operation> _loadOperation;
    std::atomic<bool> _loadingAttributes{false};
};
