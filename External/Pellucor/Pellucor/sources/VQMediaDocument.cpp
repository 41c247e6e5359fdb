/*
 * Tracks one media file in place: its URL, status, tags and size sit behind one lock, and slow
 * work runs on a shared operation queue. Setting up keeps the URL, checks the file and starts a
 * watcher whose callbacks later change the status or the URL. A status check either marks the file
 * as out of reach or queues a tag reading that ends in the ready state; a download opens the file
 * and then returns to that same check. Archiving writes a bookmark with the last known tags, and
 * decoding restores those before setting up again from the resolved path.
 */
#include "Pellucor/sources/VQMediaDocument.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaFileInfo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using platform::Ref;
using platform::Value;

namespace {

// The archive's keys, used by both encode and decode; with a changed string, decode would no
// longer find that value in archives already written.
constexpr const char* kBookmarkKey = "urlBookmarkData";
constexpr const char* kNameKey = "name";
constexpr const char* kArtistKey = "artist";
constexpr const char* kDurationKey = "duration";
constexpr const char* kFileSizeKey = "fileSize";

/// Whether the file can be read where the URL says: there, not a folder, readable.
bool isReachable(const platform::URL& url)
{
    if (!url.isFileURL()) return false;
    const auto attributes = platform::FileManager::attributes(url.path());
    // The folder test is needed beside access(), which also succeeds for a readable folder.
    return attributes && !attributes->isFolder && ::access(url.path().c_str(), R_OK) == 0;
}

/// Opening the file for reading is what brings it onto the device here; the error names it.
std::optional<platform::Error> fetch(const platform::URL& url)
{
    const std::string path = url.path();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved at once, because building the message could overwrite errno.
        const int code = errno;
        return platform::Error("VQMediaDocument", code, "cannot read '" + path + "': " + std::strerror(code));
    }
    ::close(descriptor);
    // Empty means success; the open alone decides, and no content is read here.
    return std::nullopt;
}

}  // namespace

const platform::ClassInfo& VQMediaDocument::staticClassInfo()
{
    using Self = VQMediaDocument;
    static const auto info = platform::ClassInfo::describe<Self>("VQMediaDocument", Object::staticClassInfo())
                                 .readOnly(kURL, &Self::URL)
                                 .readOnly(kStatus, &Self::status)
                                 .readOnly(kName, &Self::name)
                                 .readOnly(kArtist, &Self::artist)
                                 .readOnly(kArtworkImage, &Self::artworkImage)
                                 .readOnly(kSmallArtworkImage, &Self::smallArtworkImage)
                                 .readOnly(kDuration, &Self::duration)
                                 .readOnly(kFileSize, &Self::fileSize);
    return info;
}

QB_REGISTER_CLASS(VQMediaDocument);

VQMediaDocument::VQMediaDocument() = default;

VQMediaDocument::VQMediaDocument(const platform::URL& url) { setUpWithURL(url); }

VQMediaDocument::~VQMediaDocument()
{
    // A block at work holds the document strongly, so by now the kept operations are either done
    // or yet to start; cancelling makes one that has not started return at its first check.
    if (const Ref<platform::Operation> download = downloadOperation()) download->cancel();
    if (const Ref<platform::Operation> metadata = metadataOperation()) metadata->cancel();
}

Ref<VQMediaDocument> VQMediaDocument::documentWithURLBookmarkData(const platform::Data& bookmark)
{
    const platform::Result<std::string> path = platform::FileBookmark::resolve(bookmark);
    if (!path) {
        platform::logWithLine(platform::format("Failed to resolve URL bookmark data: %@", path.error().description()));
        return nullptr;
    }
    return platform::make<VQMediaDocument>(platform::URL::fileURL(*path));
}

void VQMediaDocument::setUpWithURL(const platform::URL& url)
{
    // The URL must be in place first, because updateStatus reads it back through the getter.
    setURL(url);
    updateStatus();
    // The document owns the watcher, so strong references in these callbacks would form a cycle
    // and neither would be freed.
    const platform::Weak<VQMediaDocument> weak(this);
    auto watcher = platform::FileWatcher::watch(
        url.path(), {[weak] {
                         // A deletion changes only the status; the URL and the last known tags
                         // stay readable.
                         if (const auto self = weak.lock()) self->setStatus(VQMediaDocumentStatusFailed);
                     },
                     [weak](const std::string& path) {
                         // A rename replaces only the URL; the status and tags stay as they were
                         // and the file is not read again.
                         if (const auto self = weak.lock()) self->setURL(platform::URL::fileURL(path));
                     }});
    if (!watcher) {
        // Not fatal: the document still works but does not notice renames or deletion.
        platform::log("Warning: the document %@ is not watched: %@", url.path(), watcher.error().description());
        return;
    }
    const std::lock_guard guard(_lock);
    _watcher = std::move(*watcher);
}

// MARK: properties

platform::URL VQMediaDocument::URL() const { return locked(_url); }

std::int64_t VQMediaDocument::status() const { return locked(_status); }

std::optional<platform::Error> VQMediaDocument::error() const { return locked(_error); }

std::string VQMediaDocument::name() const { return locked(_name); }

std::string VQMediaDocument::artist() const { return locked(_artist); }

Ref<platform::Image> VQMediaDocument::artworkImage() const { return locked(_artworkImage); }

// The same picture as the full artwork, which is why setTags announces both keys.
Ref<platform::Image> VQMediaDocument::smallArtworkImage() const { return artworkImage(); }

std::int64_t VQMediaDocument::duration() const { return locked(_duration); }

std::int64_t VQMediaDocument::fileSize() const { return locked(_fileSize); }

Ref<platform::Operation> VQMediaDocument::downloadOperation() const { return locked(_downloadOperation); }

Ref<platform::Operation> VQMediaDocument::metadataOperation() const { return locked(_metadataOperation); }

void VQMediaDocument::setURL(platform::URL url)
{
    // The notice is declared before the guard and so destroyed after it: the mutex is already free
    // when the notice ends. An observer called then can use the getters, which would deadlock on
    // this non-recursive mutex if it were still held. The other setters keep the same order.
    const platform::ChangeNotice notice(*this, kURL);
    const std::lock_guard guard(_lock);
    _url = std::move(url);
}

void VQMediaDocument::setStatus(std::int64_t status)
{
    const platform::ChangeNotice notice(*this, kStatus);
    const std::lock_guard guard(_lock);
    _status = status;
}

void VQMediaDocument::setError(std::optional<platform::Error> error)
{
    const platform::ChangeNotice notice(*this, kError);
    const std::lock_guard guard(_lock);
    _error = std::move(error);
}

void VQMediaDocument::setFileSize(std::int64_t size)
{
    const platform::ChangeNotice notice(*this, kFileSize);
    const std::lock_guard guard(_lock);
    _fileSize = size;
}

void VQMediaDocument::setTags(std::string name, std::string artist, Ref<platform::Image> artwork, std::int64_t duration)
{
    // The notices all open before the first field changes and end after the last, with the lock
    // already released. The four fields change under a single lock, so an observer told of one new
    // tag finds the others from the same reading.
    const platform::ChangeNotice names(*this, kName), artists(*this, kArtist), pictures(*this, kArtworkImage),
        smallPictures(*this, kSmallArtworkImage), lengths(*this, kDuration);
    const std::lock_guard guard(_lock);
    _name = std::move(name);
    _artist = std::move(artist);
    _artworkImage = std::move(artwork);
    _duration = duration;
}

// Nothing is stored in the document: each call asks the shared data source, and without one the
// answer is an empty value. The same holds for key().
platform::Value VQMediaDocument::bpm()
{
    const auto source = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return source ? source->bpmForMediaObject(*this) : Value();
}

platform::Value VQMediaDocument::key()
{
    const auto source = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return source ? source->keyForMediaObject(*this) : Value();
}

// MARK: work

Ref<platform::OperationQueue> VQMediaDocument::sharedQueue()
{
    static const Ref<platform::OperationQueue> queue = platform::make<platform::OperationQueue>();
    return queue;
}

// The member pointer lets one function serve both kinds of work, each keeping its newest operation
// in its own field.
Ref<platform::Operation> VQMediaDocument::queueWork(Ref<platform::Operation> VQMediaDocument::*slot,
                                                    std::function<void(VQMediaDocument&, const platform::Operation&)> block)
{
    const platform::Weak<VQMediaDocument> weak(this);
    const auto work = platform::make<platform::BlockOperation>([weak, block = std::move(block)](const platform::Operation& self) {
        if (self.isCancelled()) return;
        // The strong reference taken here keeps the document alive until the block returns.
        if (const auto document = weak.lock()) block(*document, self);
    });
    {
        const std::lock_guard guard(_lock);
        // Kept before the operation is queued, so the getter already returns it when the block
        // starts. An operation previously in the slot is replaced, not cancelled.
        this->*slot = work;
    }
    sharedQueue()->addOperation(work);
    return work;
}

void VQMediaDocument::updateStatus()
{
    if (!isReachable(URL())) {
        setStatus(VQMediaDocumentStatusNotDownloaded);
        // Runs on the calling thread. With the file out of reach it stops before the tags, so only
        // the size can change, as for a file that exists but may not be read.
        updateMetadata();
        return;
    }
    // The status keeps its former value until the reading ends; a caller sees no change when this
    // function returns.
    queueWork(&VQMediaDocument::_metadataOperation, [](VQMediaDocument& document, const platform::Operation& self) {
        document.updateMetadata();
        // Set after the tags are stored, so an observer of the ready state can read them at once.
        if (!self.isCancelled()) document.setStatus(VQMediaDocumentStatusReady);
    });
}

void VQMediaDocument::updateMetadata()
{
    // One copy serves the whole reading, so the size, tags and artwork are sought at the same path
    // even if a rename changes the URL meanwhile.
    const platform::URL url = URL();
    const std::string path = url.path();
    if (const auto attributes = platform::FileManager::attributes(path); attributes && !attributes->isFolder)
        setFileSize(static_cast<std::int64_t>(attributes->sizeInBytes));
    // Returns with the former tags untouched; the size above is set first because it needs no read
    // access to the content.
    if (!isReachable(url)) return;
    // Read in place: a copy in a shared temporary folder could collide with another's.
    const auto info = platform::MediaFileInfo::read(path);
    // Without a title tag the file name stands in: for "/Music/Song.mp3" the extension is removed
    // and the last component gives "Song".
    std::string title = info && info->title ? *info->title : url.deletingPathExtension().lastPathComponent();
    std::string artist = info && info->artist ? *info->artist : std::string();
    Ref<platform::Image> artwork;
    // Artwork that is missing or cannot be decoded leaves the reference null, which replaces any
    // earlier picture; the other tags are stored all the same.
    if (const auto bytes = platform::MediaFileInfo::readArtwork(path)) {
        if (auto picture = platform::Image::fromData(*bytes)) artwork = *picture;
        else platform::log("Warning: the artwork of %@ could not be decoded: %@", path, picture.error().description());
    }
    const auto seconds = static_cast<std::int64_t>(info ? info->durationSeconds : 0.0);  // whole seconds, toward zero
    setTags(std::move(title), std::move(artist), std::move(artwork), seconds);
}

void VQMediaDocument::download()
{
    // An operation that is still waiting is also unfinished, so this covers queued and running
    // fetches; after a failure the operation is finished and a new call tries again.
    if (const Ref<platform::Operation> running = downloadOperation(); running && !running->isFinished()) return;
    queueWork(&VQMediaDocument::_downloadOperation, [](VQMediaDocument& document, const platform::Operation& self) {
        // Set when the work begins, so a fetch that is still waiting in the queue leaves the
        // former status visible.
        document.setStatus(VQMediaDocumentStatusDownloading);
        const std::optional<platform::Error> failed = fetch(document.URL());
        // The open may take long, so cancellation is checked again; a cancelled fetch then records
        // neither an error nor a result.
        if (self.isCancelled()) return;
        if (failed) {
            // The error goes in before the status, so an observer of the failed state finds the
            // reason already stored.
            document.setError(failed);
            document.setStatus(VQMediaDocumentStatusFailed);
            return;
        }
        // Checks the file afresh and queues the tag reading as a separate operation, so the
        // download operation can finish before the document is ready.
        document.updateStatus();
    });
}

// MARK: equality and archive

bool VQMediaDocument::isEqual(const platform::Object& other) const
{
    if (this == &other) return true;
    const auto* document = dynamic_cast<const VQMediaDocument*>(&other);
    if (!document) return false;
    // Each getter locks and releases its own document in turn. The two locks are not held
    // together, so comparing a with b on one thread and b with a on another cannot deadlock.
    const platform::URL mine = URL(), theirs = document->URL();
    return mine.isValid() && theirs.isValid() && mine == theirs;
}

std::size_t VQMediaDocument::hash() const
{
    // Built from the URL, the same property isEqual compares, with the base hash where only
    // identity counts. It changes when a rename changes the URL, so a document kept in a hashed
    // container must not be renamed there unnoticed.
    const platform::URL url = URL();
    return url.isValid() ? std::hash<std::string>{}(url.absoluteString()) : Object::hash();
}

void VQMediaDocument::encode(platform::ArchiveWriter& writer) const
{
    const platform::URL url = URL();
    const platform::Result<platform::Data> bookmark = platform::FileBookmark::make(url.path());
    if (!bookmark) {
        platform::logWithLine(platform::format("Failed to get bookmark for %@: %@", url.absoluteString(), bookmark.error().description()));
        // Leaves the archive without a bookmark, which decode refuses.
        return;
    }
    writer.encodeData(kBookmarkKey, *bookmark);
    writer.encodeString(kNameKey, name());
    writer.encodeString(kArtistKey, artist());
    writer.encodeInt64(kDurationKey, duration());
    // Written as a value and read back as one, which lets decode tell a missing or non-numeric
    // size from a real 0.
    writer.encodeValue(kFileSizeKey, Value(fileSize()));
}

platform::VoidResult VQMediaDocument::decode(platform::ArchiveReader& reader)
{
    const Value bookmark = reader.decodeValue(kBookmarkKey);
    // Both refusals come before any property is set, so a failed decode leaves the document as it
    // was.
    if (bookmark.kind() != platform::ValueKind::data) return platform::Error("VQMediaDocument", 1, "the archive holds no bookmark");
    const platform::Result<std::string> path = platform::FileBookmark::resolve(bookmark.asData());
    if (!path) {
        platform::logWithLine(platform::format("Failed to resolve URL bookmark data: %@", path.error().description()));
        return path.error();
    }
    // The archived tags stand until the file's own are read, which setting up queues.
    const Value archivedName = reader.decodeValue(kNameKey), archivedArtist = reader.decodeValue(kArtistKey);
    // A name or artist that is not a string becomes empty and a missing duration becomes 0; the
    // artwork is not archived, so it starts as null.
    setTags(archivedName.isString() ? archivedName.asString() : std::string(),
            archivedArtist.isString() ? archivedArtist.asString() : std::string(), nullptr,
            reader.containsKey(kDurationKey) ? reader.decodeInt64(kDurationKey) : 0);
    if (const Value size = reader.decodeValue(kFileSizeKey); size.isNumber()) setFileSize(size.toInt64());
    // Comes last because it may queue a reading on another thread: the restored tags, if set after
    // it, could overwrite fresher ones from the file.
    setUpWithURL(platform::URL::fileURL(*path));
    return {};
}
