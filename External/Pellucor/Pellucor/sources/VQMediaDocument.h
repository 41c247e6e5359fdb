#pragma once
#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWatcher.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

/// Where a document's file stands.
enum VQMediaDocumentStatus : std::int64_t {
    VQMediaDocumentStatusUnknown = 0,        ///< no check has finished
    VQMediaDocumentStatusNotDownloaded = 1,  ///< the file cannot be reached
    VQMediaDocumentStatusDownloading = 2,    ///< a fetch is running
    VQMediaDocumentStatusReady = 3,          ///< the file is there and its tags were read
    VQMediaDocumentStatusFailed = 4,         ///< the fetch failed, or the file was deleted
};

/// One audio file the user opened from elsewhere: the file stays where it is; the document
/// knows whether it can be reached, reads its title, artist, artwork, length and size in place,
/// follows the file when it is renamed in its folder and fails when it is deleted, and archives
/// itself as bookmark data plus the last known tags. Reads and fetches run on the document
/// queue; the properties change on the thread that did the work and are announced there; the
/// file's deletion and renames arrive on the main thread. Counted; any thread.
class VQMediaDocument : public platform::Object, public platform::Archivable {
    QB_OBJECT(VQMediaDocument)
public:
    static inline const platform::Key kURL{"URL"};
    static inline const platform::Key kStatus{"status"};
    static inline const platform::Key kError{"error"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kArtist{"artist"};
    static inline const platform::Key kArtworkImage{"artworkImage"};
    static inline const platform::Key kSmallArtworkImage{"smallArtworkImage"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kFileSize{"fileSize"};

    /// For the archive reader only: a document is made from a URL or an archive.
    VQMediaDocument();
    /// Keeps `url`, checks the file (reading its tags on the queue when it is there) and
    /// starts watching it.
    explicit VQMediaDocument(const platform::URL& url);
    /// Cancels the queued work and stops watching.
    ~VQMediaDocument() override;

    /// The document of the file the bookmark finds; null and one log line when it finds none.
    static platform::Ref<VQMediaDocument> documentWithURLBookmarkData(const platform::Data& bookmark);

    platform::URL URL() const;
    std::int64_t status() const;
    std::optional<platform::Error> error() const;
    std::string name() const;
    std::string artist() const;
    platform::Ref<platform::Image> artworkImage() const;
    platform::Ref<platform::Image> smallArtworkImage() const;
    /// Seconds, whole.
    std::int64_t duration() const;
    /// Bytes.
    std::int64_t fileSize() const;
    platform::Ref<platform::Operation> downloadOperation() const;
    platform::Ref<platform::Operation> metadataOperation() const;
    /// Tempo and key from the shared extended-info data source, asked with this document.
    platform::Value bpm();
    platform::Value key();

    /// Checks whether the file can be reached; when it can, queues the reading of its tags and
    /// then the ready state, else marks it not downloaded and reads its size.
    void updateStatus();
    /// Reads the size and, when the file is there, the tags now, on the calling thread.
    void updateMetadata();
    /// Queues a fetch unless one is queued or running.
    void download();
    /// The queue of the documents' reads and fetches.
    static platform::Ref<platform::OperationQueue> sharedQueue();

    /// Two documents of one URL are equal; without a URL only the document itself.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

    /// "urlBookmarkData", "name", "artist", "duration", "fileSize"; nothing, and one log line,
    /// when no bookmark can be made.
    void encode(platform::ArchiveWriter& writer) const override;
    /// Refuses an archive without bookmark data, or one whose file cannot be found.
    platform::VoidResult decode(platform::ArchiveReader& reader) override;

private:
    void setUpWithURL(const platform::URL& url);
    void setURL(platform::URL url);
    void setStatus(std::int64_t status);
    void setError(std::optional<platform::Error> error);
    void setFileSize(std::int64_t size);
    /// Stores what one reading of the file found and announces it.
    void setTags(std::string name, std::string artist, platform::Ref<platform::Image> artwork, std::int64_t duration);
    /// Puts `block` on the queue, holding the document weakly, and keeps the operation in `slot`.
    platform::Ref<platform::Operation> queueWork(platform::Ref<platform::Operation> VQMediaDocument::*slot,
                                                 std::function<void(VQMediaDocument&, const platform::Operation&)> block);

    /// A copy of `field`, read under the lock.
    template <class T>
    T locked(const T& field) const
    {
        const std::lock_guard guard(_lock);
        return field;
    }

    mutable std::mutex _lock;  // guards every field below
    platform::URL _url;
    std::int64_t _status = VQMediaDocumentStatusUnknown;
    std::optional<platform::Error> _error;
    std::string _name;
    std::string _artist;
    platform::Ref<platform::Image> _artworkImage;
    std::int64_t _duration = 0;
    std::int64_t _fileSize = 0;
    platform::Ref<platform::Operation> _downloadOperation;
    platform::Ref<platform::Operation> _metadataOperation;
    std::unique_ptr<platform::FileWatcher> _watcher;
};
