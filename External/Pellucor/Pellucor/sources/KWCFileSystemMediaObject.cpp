/*
 * Reads the tags of one media file on a worker queue and puts them in place on the main thread. A
 * first asking for attributes with nothing stored leads through attributesWanted() to
 * loadAttributes(), whose operation runs readFile() on copies of the URL and content type and
 * fills a shared LoadResult. The completion block then hops to the main queue, where applyLoad()
 * stores the result, but only while that operation is still the current one. _loadOperation, kept
 * under _loadLock, decides which load is current, and _loadingAttributes stays set until a result
 * has been applied.
 */
#include "Pellucor/sources/KWCFileSystemMediaObject.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaFileInfo.h"

#include <cmath>
#include <memory>

using platform::Ref;
using platform::Value;

namespace {

constexpr int kAttributeQueueWidth = 5;

/// The kind shown for a content type: its last dotted part in capitals ("public.mp3" → "MP3").
std::string kindOf(const std::string& contentType)
{
    // Text without a dot is used whole; otherwise "public.mpeg-4-audio" is cut after its last dot
    // and ends as "MPEG-4-AUDIO".
    const std::size_t dot = contentType.rfind('.');
    std::string kind = dot == std::string::npos ? contentType : contentType.substr(dot + 1);
    // The inner cast matters because toupper is undefined for negative values, which a plain char
    // holds for bytes above 127 on some platforms.
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kind;
}

/// What one load reads from the file; blocking, on the attribute queue.
struct LoadResult {
    std::string name;
    std::optional<platform::Date> modified;
    platform::ValueDictionary attributes;
};

// Works on its arguments alone and touches no media object, so it can run while the main thread
// uses the object or lets it go.
LoadResult readFile(const platform::URL& url, const std::string& contentType)
{
    LoadResult result;
    const std::string path = url.path();
    // Without file facts the creation date key is left out and the modification date stays none.
    // That date travels beside the dictionary because applyLoad() gives it to its own setter.
    if (const auto facts = platform::FileManager::attributes(path)) {
        if (facts->creationDate) result.attributes.emplace(KWCFileSystemMediaObjectCreationDateKey, Value(*facts->creationDate));
        result.modified = facts->modificationDate;
    }
    const auto info = platform::MediaFileInfo::read(path);
    // An untagged "/Music/Intro.mp3" is named "Intro".
    result.name = info && info->title ? *info->title : url.deletingPathExtension().lastPathComponent();
    // A missing tag adds no key, so readers can tell it from an empty text.
    const auto put = [&](std::string_view key, const std::optional<std::string>& text) {
        if (text) result.attributes.emplace(key, Value(*text));
    };
    if (info) {
        put(KWCMediaObjectArtistKey, info->artist);
        put(KWCMediaObjectAlbumKey, info->album);
        put(KWCMediaObjectGenreKey, info->genre);
        put(KWCMediaObjectCommentsKey, info->comment);
        // The bit rate is stored only beside a sample rate. It is rounded up to whole bits before
        // the division: 127999.2 becomes 128000 and is stored as 128.0.
        if (info->sampleRate) {
            result.attributes.emplace(KWCMediaObjectSampleRateKey, Value(*info->sampleRate));
            if (info->bitsPerSecond && *info->bitsPerSecond > 0)
                result.attributes.emplace(KWCMediaObjectBitRateKey, Value(std::ceil(*info->bitsPerSecond) / 1000.0));
        }
    }
    // Always present: an unreadable file counts as one of no length.
    result.attributes.emplace(KWCMediaObjectDurationKey, Value(info ? info->durationSeconds : 0.0));
    if (!contentType.empty()) result.attributes.emplace(KWCMediaObjectKindKey, Value(kindOf(contentType)));
    return result;
}

}  // namespace

const platform::ClassInfo& KWCFileSystemMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCFileSystemMediaObject>("KWCFileSystemMediaObject",
                                                                                     KWCMediaObject::staticClassInfo())
                                 .readOnly(kLoadingAttributes, &KWCFileSystemMediaObject::isLoadingAttributes);
    return info;
}

QB_REGISTER_CLASS(KWCFileSystemMediaObject);

KWCFileSystemMediaObject::KWCFileSystemMediaObject(const platform::URL& fileURL, const Ref<KWCMediaSource>& source)
{
    setURL(fileURL);
    setMediaSource(source);
    setContentType(platform::UniformType::forPath(fileURL.path()));
}

// A load still waiting in the queue then skips its reading. One already reading finishes into the
// shared result, and its completion block finds the weak reference empty.
KWCFileSystemMediaObject::~KWCFileSystemMediaObject()
{
    if (const Ref<platform::Operation> load = loadOperation()) load->cancel();
}

Ref<KWCFileSystemMediaObject> KWCFileSystemMediaObject::fileSystemMediaObjectFromURLBookmarkData(const platform::Data& bookmark)
{
    // An empty bookmark gives null without a log line; only one that fails to resolve is logged.
    if (bookmark.empty()) return nullptr;
    const platform::Result<std::string> path = platform::FileBookmark::resolve(bookmark);
    if (!path) {
        const auto stored = platform::FileBookmark::read(bookmark);
        platform::log("Failed to resolve KWCFileSystemMediaObject bookmark [%@]: %@", stored ? stored->path : std::string(),
                      path.error().description());
        return nullptr;
    }
    return platform::make<KWCFileSystemMediaObject>(platform::URL::fileURL(*path), nullptr);
}

std::string KWCFileSystemMediaObject::identifier() const { return URL().absoluteString(); }

std::string KWCFileSystemMediaObject::sourceIdentifier() const
{
    const std::string owner = KWCMediaObject::sourceIdentifier();
    return owner.empty() ? std::string(KWCMediaSourceFileSystemIdentifier) : owner;
}

std::optional<platform::ValueDictionary> KWCFileSystemMediaObject::attributes() const
{
    // The copy is taken before the load is asked for, so the caller that starts a load still gets
    // none and has to wait for the notification.
    std::optional<platform::ValueDictionary> stored = KWCMediaObject::attributes();
    if (!stored) attributesWanted();
    return stored;
}

void KWCFileSystemMediaObject::attributesWanted() const
{
    // loadAttributes() has no such check and replaces the load in flight, so repeated readings
    // would otherwise restart it each time.
    if (isLoadingAttributes()) return;
    // Asked for from a const reading; the load changes only what it announces.
    const_cast<KWCFileSystemMediaObject*>(this)->loadAttributes();
}

void KWCFileSystemMediaObject::setAttributes(platform::ValueDictionary attributes)
{
    // Stored before the notification goes out, so its observers read the new values.
    KWCMediaObject::setAttributes(std::move(attributes));
    platform::NotificationCenter::defaultCenter().post(KWCMediaObjectAttributesDidChangeNotification, this, {});
}

Ref<platform::Operation> KWCFileSystemMediaObject::loadOperation() const
{
    const std::lock_guard guard(_loadLock);
    return _loadOperation;
}

void KWCFileSystemMediaObject::loadAttributes()
{
    {
        const platform::ChangeNotice notice(*this, kLoadingAttributes);
        _loadingAttributes.store(true, std::memory_order_release);
    }
    const platform::URL url = URL();
    const std::string contentType = this->contentType();
    const platform::Weak<KWCFileSystemMediaObject> weak(this);
    // The worker writes the result and the main thread reads it only after the completion block
    // has run, so it needs no lock.
    auto result = std::make_shared<LoadResult>();
    const auto load = platform::make<platform::BlockOperation>([url, contentType, result](const platform::Operation& self) {
        if (!self.isCancelled()) *result = readFile(url, contentType);
    });
    load->setName("KWCFileSystemMediaObject");
    // Weak, because the completion block belongs to this operation and a strong reference would
    // make the two keep each other alive.
    const platform::Weak<platform::Operation> loadWeak(load);
    load->setCompletionBlock([weak, loadWeak, result] {
        platform::mainQueue().async([weak, loadWeak, result] {
            const auto self = weak.lock();
            const auto finished = loadWeak.lock();
            // A cancelled load, or one a newer load replaced, applies nothing.
            if (!self || !finished || finished->isCancelled() || self->loadOperation() != finished) return;
            self->applyLoad(result->name, result->modified, std::move(result->attributes));
        });
    });
    Ref<platform::Operation> previous;
    {
        // Only the exchange happens under the lock. The old load is cancelled after it is
        // released, so nothing set off by cancel() can block on _loadLock, which is not recursive.
        const std::lock_guard guard(_loadLock);
        previous = std::exchange(_loadOperation, load);
    }
    if (previous) previous->cancel();
    queue()->addOperation(load);
}

void KWCFileSystemMediaObject::applyLoad(const std::string& name, std::optional<platform::Date> modified,
                                         platform::ValueDictionary attributes)
{
    // Name and date go in before setAttributes() posts its notification, so observers that read
    // them see the new ones. The loading flag falls last, which keeps an observer's reading of the
    // attributes from starting another load.
    setName(name);
    setModificationDate(modified);
    setAttributes(std::move(attributes));
    const platform::ChangeNotice notice(*this, kLoadingAttributes);
    _loadingAttributes.store(false, std::memory_order_release);
}

Ref<platform::Image> KWCFileSystemMediaObject::artworkImage() const
{
    const platform::URL url = URL();
    if (!url.isFileURL()) return nullptr;
    const platform::Result<platform::Data> bytes = platform::MediaFileInfo::readArtwork(url.path());
    if (!bytes) return nullptr;
    platform::Result<Ref<platform::Image>> picture = platform::Image::fromData(*bytes);
    if (!picture) {
        platform::log("Warning: the artwork of %@ could not be decoded: %@", url.path(), picture.error().description());
        return nullptr;
    }
    return *picture;
}

Ref<platform::OperationQueue> KWCFileSystemMediaObject::queue()
{
    // One queue serves the objects of the class together, so the width bounds the file readings of
    // a whole folder, not those of one object.
    static const Ref<platform::OperationQueue> attributeQueue =
        platform::OperationQueue::named("KWCFileSystemMediaObject", kAttributeQueueWidth);
    return attributeQueue;
}
