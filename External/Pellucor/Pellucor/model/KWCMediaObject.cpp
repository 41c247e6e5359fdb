/*
 * Keeps the stored properties of a media item behind one mutex and derives the rest from them:
 * typed attribute values, tempo and key, images, equality and hash. Setters change a field inside
 * a change notice, and the class description ties the attribute-based keys to the attributes. An
 * image getter answers from the shared cache at once and starts a load on a miss; the load works
 * off the main thread, stores its result under a key made from source and identifier, then returns
 * to the main queue to tell observers. Background blocks hold the object weakly, so a pending load
 * does not keep it alive.
 */
#include "Pellucor/model/KWCMediaObject.h"

#include "Pellucor/look/QBTImageExtensions.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MovieFile.h"

#include <functional>

using platform::Image;
using platform::Ref;
using platform::Value;

namespace {

constexpr int kImageQueueWidth = 3;

// There are three answers: null when nothing is cached under the key, the empty marker when a load
// has begun or found nothing, and otherwise the picture. Callers that test only for null therefore
// start no second load while the marker is there.
Ref<Image> cachedImage(const std::string& key)
{
    return platform::dynamicRefCast<Image>(KWCMediaObject::imageCache()->objectForKey(key));
}

// The marker is a real but empty image, which is what lets the cache tell "already asked" from
// "never asked".
void storeEmptyMarker(const std::string& key) { KWCMediaObject::imageCache()->setObjectForKey(platform::make<Image>(), key); }

/// The picture at 5 s of the movie at a file URL, fitted into the thumbnail bounds; null and
/// one log line when there is none. Blocks: worker threads only.
Ref<Image> videoFrame(const platform::URL& url, std::pair<int, int> bounds)
{
    // The frame is read through a file path, so a streamed movie ends here with null.
    if (!url.isFileURL()) {
        platform::log("Warning: no video picture for \"%@\": not a file", url.absoluteString());
        return nullptr;
    }
    platform::Result<Ref<Image>> frame =
        platform::MovieFile::frameAt(url.path(), KWCMediaObject::kVideoFrameSeconds, bounds.first, bounds.second);
    if (!frame) {
        platform::log("Warning: no video picture: %@", frame.error().description());
        return nullptr;
    }
    return *frame;
}

void onMainThread(std::function<void()> block)
{
    // On the main thread the block runs at once, before the caller continues; from elsewhere it is
    // queued and runs later.
    if (platform::isMainThread()) block();
    else platform::mainQueue().async(std::move(block));
}

// Turns an absent optional into an empty Value, so that readers by key can tell "no date" from a
// real date.
template <class T>
Value optionalValue(const std::optional<T>& value)
{
    return value ? Value(*value) : Value();
}

}  // namespace

const platform::ClassInfo& KWCMediaObject::staticClassInfo()
{
    using Self = KWCMediaObject;
    static const platform::KeyPath attributes{kAttributes.name()};
    // Built once, on the first call. The setter of the attributes announces only the attributes
    // key; the dependsOn entries below make that one change count for each accessor computed from
    // them. A new accessor that reads an attribute needs its own entry, or its observers miss the
    // change.
    static const auto info =
        platform::ClassInfo::describe<Self>("KWCMediaObject", Object::staticClassInfo())
            .readOnly(kIdentifier, &Self::identifier)
            .readOnly(kName, &Self::name)
            .property(kURL, platform::ValueKind::url,
                      [](Object& o) {
                          // An invalid URL is shown to readers by key as an empty value, not as a
                          // URL object that leads nowhere.
                          const platform::URL url = static_cast<Self&>(o).URL();
                          return url.isValid() ? Value(url) : Value();
                      })
            .readOnly(kContentType, &Self::contentType)
            .readOnly(kFileSize, &Self::fileSize)
            .property(kModificationDate, platform::ValueKind::date,
                      [](Object& o) { return optionalValue(static_cast<Self&>(o).modificationDate()); })
            .property(kAttributes, platform::ValueKind::dictionary,
                      [](Object& o) { return optionalValue(static_cast<Self&>(o).attributes()); })
            .readOnly(kMediaSource, &Self::mediaSource)
            .readOnly(kArtworkImage, &Self::artworkImage)
            .property(kThumbnailURL, platform::ValueKind::url,
                      [](Object& o) {
                          const platform::URL url = static_cast<Self&>(o).thumbnailURL();
                          return url.isValid() ? Value(url) : Value();
                      })
            .readOnly(kAvailable, &Self::isAvailable)
            .readOnly(kArtist, &Self::artist)
            .readOnly(kAlbum, &Self::album)
            .readOnly(kGenre, &Self::genre)
            .readOnly(kDuration, &Self::duration)
            .readOnly(kComments, &Self::comments)
            .property(kAddedDate, platform::ValueKind::date,
                      [](Object& o) { return optionalValue(static_cast<Self&>(o).addedDate()); })
            .readOnly(kKind, &Self::kind)
            .readOnly(kBitRate, &Self::bitRate)
            .readOnly(kSampleRate, &Self::sampleRate)
            .readOnly(kTrackNumber, &Self::trackNumber)
            .readOnly(kExplicitContent, &Self::explicitContent)
            .readOnly(kRating, &Self::rating)
            .readOnly(kYear, &Self::year)
            .readOnly(kComposer, &Self::composer)
            .property(kReleaseDate, platform::ValueKind::date,
                      [](Object& o) { return optionalValue(static_cast<Self&>(o).releaseDate()); })
            .readOnly(kGrouping, &Self::grouping)
            .readOnly(kSortName, &Self::sortName)
            .property(kBpm, platform::ValueKind::none, [](Object& o) { return static_cast<Self&>(o).bpm(); })
            .property(kKey, platform::ValueKind::none, [](Object& o) { return static_cast<Self&>(o).key(); })
            .property(kSmallImage, platform::ValueKind::object, [](Object& o) { return Value(static_cast<Self&>(o).smallImage()); })
            .property(kLargeImage, platform::ValueKind::object, [](Object& o) { return Value(static_cast<Self&>(o).largeImage()); })
            .property(kVideoThumbnailImage, platform::ValueKind::object,
                      [](Object& o) { return Value(static_cast<Self&>(o).videoThumbnailImage()); })
            .dependsOn(kName, {attributes})
            .dependsOn(kArtist, {attributes})
            .dependsOn(kAlbum, {attributes})
            .dependsOn(kGenre, {attributes})
            .dependsOn(kDuration, {attributes})
            .dependsOn(kComments, {attributes})
            .dependsOn(kAddedDate, {attributes})
            .dependsOn(kKind, {attributes})
            .dependsOn(kBitRate, {attributes})
            .dependsOn(kSampleRate, {attributes})
            .dependsOn(kTrackNumber, {attributes})
            .dependsOn(kExplicitContent, {attributes})
            .dependsOn(kRating, {attributes})
            .dependsOn(kYear, {attributes})
            .dependsOn(kComposer, {attributes})
            .dependsOn(kReleaseDate, {attributes})
            .dependsOn(kGrouping, {attributes})
            .dependsOn(kSortName, {attributes})
            .dependsOn(kBpm, {attributes})
            .dependsOn(kKey, {attributes});
    return info;
}

QB_REGISTER_CLASS(KWCMediaObject);

KWCMediaObject::KWCMediaObject() = default;

KWCMediaObject::~KWCMediaObject() = default;

// MARK: stored properties

std::string KWCMediaObject::identifier() const
{
    // The copy to return is made before the guard lets go, so the caller holds a value that no
    // later setter can alter. The other getters here work the same way.
    const std::lock_guard guard(_lock);
    return _identifier;
}

std::string KWCMediaObject::name() const
{
    const std::lock_guard guard(_lock);
    return _name;
}

platform::URL KWCMediaObject::URL() const
{
    const std::lock_guard guard(_lock);
    return _url;
}

std::string KWCMediaObject::contentType() const
{
    const std::lock_guard guard(_lock);
    return _contentType;
}

std::uint64_t KWCMediaObject::fileSize() const
{
    const std::lock_guard guard(_lock);
    return _fileSize;
}

std::optional<platform::Date> KWCMediaObject::modificationDate() const
{
    const std::lock_guard guard(_lock);
    return _modificationDate;
}

std::optional<platform::ValueDictionary> KWCMediaObject::attributes() const
{
    const std::lock_guard guard(_lock);
    return _attributes;
}

Ref<KWCMediaSource> KWCMediaObject::mediaSource() const
{
    const std::lock_guard guard(_lock);
    // Turns the weak reference into a strong one for the caller, or null when the source has gone.
    return _mediaSource.lock();
}

Ref<Image> KWCMediaObject::artworkImage() const
{
    const std::lock_guard guard(_lock);
    return _artworkImage;
}

platform::URL KWCMediaObject::thumbnailURL() const
{
    const std::lock_guard guard(_lock);
    return _thumbnailURL;
}

void KWCMediaObject::setIdentifier(std::string identifier)
{
    // The order of these two locals matters in each setter. The notice is made first and so
    // destroyed last, after the guard has freed the mutex; whatever the notice does at its end may
    // call a getter, which would block on this non-recursive mutex if it were still held.
    const platform::ChangeNotice notice(*this, kIdentifier);
    const std::lock_guard guard(_lock);
    _identifier = std::move(identifier);
    // The hash is made from the identifier, so the kept one is stale now. forgetHash takes no lock
    // and can be called with the mutex held.
    forgetHash();
}

void KWCMediaObject::setName(std::string name)
{
    const platform::ChangeNotice notice(*this, kName);
    const std::lock_guard guard(_lock);
    _name = std::move(name);
}

void KWCMediaObject::setURL(platform::URL url)
{
    const platform::ChangeNotice notice(*this, kURL);
    const std::lock_guard guard(_lock);
    _url = std::move(url);
    forgetHash();
}

void KWCMediaObject::setContentType(std::string contentType)
{
    const platform::ChangeNotice notice(*this, kContentType);
    const std::lock_guard guard(_lock);
    _contentType = std::move(contentType);
}

void KWCMediaObject::setFileSize(std::uint64_t fileSize)
{
    const platform::ChangeNotice notice(*this, kFileSize);
    const std::lock_guard guard(_lock);
    _fileSize = fileSize;
}

void KWCMediaObject::setModificationDate(std::optional<platform::Date> date)
{
    const platform::ChangeNotice notice(*this, kModificationDate);
    const std::lock_guard guard(_lock);
    _modificationDate = date;
}

void KWCMediaObject::setAttributes(std::optional<platform::ValueDictionary> attributes)
{
    const platform::ChangeNotice notice(*this, kAttributes);
    const std::lock_guard guard(_lock);
    _attributes = std::move(attributes);
}

void KWCMediaObject::setMediaSource(const Ref<KWCMediaSource>& source)
{
    const platform::ChangeNotice notice(*this, kMediaSource);
    const std::lock_guard guard(_lock);
    // Only a weak reference is kept, so an item does not keep its source alive.
    _mediaSource = platform::Weak<KWCMediaSource>(source);
}

void KWCMediaObject::setArtworkImage(Ref<Image> image)
{
    const platform::ChangeNotice notice(*this, kArtworkImage);
    const std::lock_guard guard(_lock);
    _artworkImage = std::move(image);
}

void KWCMediaObject::setThumbnailURL(platform::URL url)
{
    const platform::ChangeNotice notice(*this, kThumbnailURL);
    const std::lock_guard guard(_lock);
    _thumbnailURL = std::move(url);
}

void KWCMediaObject::announceChange(const platform::Key& key)
{
    // No field changes here; making and ending the notice is the whole announcement. It serves
    // values such as images, which live in the shared cache and not in a member.
    const platform::ChangeNotice notice(*this, key);
}

// MARK: typed accessors

Value KWCMediaObject::attribute(std::string_view key) const
{
    {
        // The inner block ends the lock before attributesWanted() is called. That hook is virtual,
        // and an override that stored attributes directly would otherwise lock the same mutex
        // twice.
        const std::lock_guard guard(_lock);
        if (_attributes) {
            const auto found = _attributes->find(key);
            // A missing key and a stored null both come back as an empty Value. Neither calls
            // attributesWanted(), since the attributes as a whole are there.
            return found == _attributes->end() || found->second.isNull() ? Value() : found->second;
        }
    }
    attributesWanted();
    return {};
}

std::string KWCMediaObject::stringAttribute(std::string_view key) const
{
    const Value value = attribute(key);
    // A value of another type is not converted: a number stored under a text key reads as an empty
    // string.
    return value.isString() ? value.asString() : std::string();
}

std::optional<platform::Date> KWCMediaObject::dateAttribute(std::string_view key) const
{
    const Value value = attribute(key);
    // The kind is checked before asDate(), so a missing or differently typed value gives no date.
    if (value.kind() != platform::ValueKind::date) return std::nullopt;
    return value.asDate();
}

namespace {

// The fallback decides what a missing or non-numeric value looks like: callers pass an empty Value
// where "unknown" must stay visible, as for duration or year, and 0 for bit rate and sample rate.
Value numberOr(const Value& value, const Value& fallback) { return value.isNumber() ? value : fallback; }

}  // namespace

std::string KWCMediaObject::artist() const { return stringAttribute(KWCMediaObjectArtistKey); }

std::string KWCMediaObject::album() const { return stringAttribute(KWCMediaObjectAlbumKey); }

std::string KWCMediaObject::genre() const { return stringAttribute(KWCMediaObjectGenreKey); }

Value KWCMediaObject::duration() const { return numberOr(attribute(KWCMediaObjectDurationKey), Value()); }

std::string KWCMediaObject::comments() const { return stringAttribute(KWCMediaObjectCommentsKey); }

std::optional<platform::Date> KWCMediaObject::addedDate() const { return dateAttribute(KWCMediaObjectAddedDateKey); }

std::string KWCMediaObject::kind() const { return stringAttribute(KWCMediaObjectKindKey); }

Value KWCMediaObject::bitRate() const { return numberOr(attribute(KWCMediaObjectBitRateKey), Value(0)); }

Value KWCMediaObject::sampleRate() const { return numberOr(attribute(KWCMediaObjectSampleRateKey), Value(0)); }

Value KWCMediaObject::trackNumber() const { return numberOr(attribute(KWCMediaObjectTrackNumberKey), Value()); }

bool KWCMediaObject::explicitContent() const { return attribute(KWCMediaObjectExplicitContentKey).toBool(); }

Value KWCMediaObject::rating() const { return numberOr(attribute(KWCMediaObjectRatingKey), Value()); }

Value KWCMediaObject::year() const { return numberOr(attribute(KWCMediaObjectYearKey), Value()); }

std::string KWCMediaObject::composer() const { return stringAttribute(KWCMediaObjectComposerKey); }

std::optional<platform::Date> KWCMediaObject::releaseDate() const { return dateAttribute(KWCiTunesMediaObjectReleasedDateKey); }

std::string KWCMediaObject::grouping() const { return stringAttribute(KWCiTunesMediaObjectGroupingKey); }

std::string KWCMediaObject::sortName() const
{
    // Falls back to the name when there is no sort title or it is not a string, so a list sorted
    // by this still has text for such items.
    const Value sortTitle = attribute(KWCiTunesMediaObjectSortTitleKey);
    return sortTitle.isString() ? sortTitle.asString() : name();
}

// MARK: tempo and key

Value KWCMediaObject::bpm()
{
    // Returns before anything is cached, so an item asked too early gets a proper lookup once its
    // attributes are there.
    if (!attributes()) return {};
    if (_cachedBpm) return *_cachedBpm;
    Value tempo;
    // The data source comes first, then the item's own attribute, then the not-found number. With
    // no answer from the source and an attribute of 128 the result is 128; with neither it is -1.
    if (const auto dataSource = VQMediaObjectExtendedInfoDataSource::sharedDataSource()) tempo = dataSource->bpmForMediaObject(*this);
    if (tempo.isNoneOrNull()) tempo = attribute(KWCMediaObjectBPMKey);
    if (tempo.isNoneOrNull()) tempo = Value(KWCMetadataNotFound);
    // The -1 is kept as well, so an item without a tempo does not ask the data source again on
    // each call.
    _cachedBpm = tempo;
    return tempo;
}

Value KWCMediaObject::key()
{
    if (!attributes()) return {};
    if (_cachedKey) return *_cachedKey;
    Value musicalKey;
    // Works like bpm() but has one step fewer: the "key" attribute is not consulted, so without an
    // answer from the data source the result is -1.
    if (const auto dataSource = VQMediaObjectExtendedInfoDataSource::sharedDataSource())
        musicalKey = dataSource->keyForMediaObject(*this);
    if (musicalKey.isNoneOrNull()) musicalKey = Value(KWCMetadataNotFound);
    _cachedKey = musicalKey;
    return musicalKey;
}

void KWCMediaObject::clearCachedBpmAndKey()
{
    // Setting new attributes does not reset these two. Until this is called, bpm() and key()
    // repeat their earlier answers, a -1 included.
    _cachedBpm.reset();
    _cachedKey.reset();
}

platform::URL KWCMediaObject::pellucorURI() const
{
    // Source "files" and identifier "42" give "files:42". An empty source would leave a string
    // starting with a colon, hence the early return.
    const std::string scheme = sourceIdentifier();
    if (scheme.empty()) return {};
    return platform::URL::fromString(scheme + ":" + identifier());
}

std::string KWCMediaObject::sourceIdentifier() const
{
    // The local strong reference keeps the source alive while its identifier is read.
    const Ref<KWCMediaSource> source = mediaSource();
    return source ? source->identifier() : std::string();
}

// MARK: images

Ref<platform::MemoryCache> KWCMediaObject::imageCache()
{
    // A function-local static is created once even when several threads arrive together, so all
    // items share one cache.
    static const Ref<platform::MemoryCache> cache = platform::make<platform::MemoryCache>();
    return cache;
}

Ref<platform::OperationQueue> KWCMediaObject::imageQueue()
{
    static const Ref<platform::OperationQueue> queue =
        platform::OperationQueue::named("com.corvandine.KWCMediaObject.images", kImageQueueWidth);
    return queue;
}

std::string KWCMediaObject::imageKey(std::string_view suffix) const
{
    // Source "files", identifier "42" and suffix "small" give "files-42-small". The source is part
    // of the key because two sources may use the same identifier. Images stored under the old key
    // are not found after either part changes.
    return sourceIdentifier() + "-" + identifier() + "-" + std::string(suffix);
}

std::string KWCMediaObject::smallImageKey() const { return imageKey("small"); }

std::string KWCMediaObject::largeImageKey() const { return imageKey("large"); }

std::string KWCMediaObject::videoThumbnailImageKey() const { return imageKey("videoThumbnail"); }

Ref<Image> KWCMediaObject::smallImage()
{
    const std::string key = smallImageKey();
    if (Ref<Image> cached = cachedImage(key)) return cached;
    // The marker goes in before the load starts, so further calls made meanwhile get the empty
    // image and queue nothing.
    storeEmptyMarker(key);
    // The cache must be bypassed here: a load that used it would find the marker just stored and
    // stop there.
    loadImage(ImageSize::small, nullptr, false);
    return nullptr;
}

Ref<Image> KWCMediaObject::largeImage()
{
    const std::string key = largeImageKey();
    if (Ref<Image> cached = cachedImage(key)) return cached;
    // The small image stands in for the large one until the load is done. It is returned and also
    // cached under the large key, so later calls show it too; without one, the empty marker takes
    // its place.
    Ref<Image> small = cachedImage(smallImageKey());
    if (small) imageCache()->setObjectForKey(small, key);
    else storeEmptyMarker(key);
    loadImage(ImageSize::large, nullptr, false);
    return small;
}

Ref<Image> KWCMediaObject::videoThumbnailImage()
{
    const std::string key = videoThumbnailImageKey();
    if (Ref<Image> cached = cachedImage(key)) return cached;
    storeEmptyMarker(key);
    // The key is captured by value and the object weakly, so a finished frame is cached even if
    // the object has gone by then.
    generateVideoThumbnailImage([weak = platform::Weak<KWCMediaObject>(this), key](const Ref<Image>& frame) {
        if (!frame) return;
        imageCache()->setObjectForKey(frame, key);
        // The same frame also supplies the large image, as a square of side 256, which saves
        // decoding the movie a second time.
        Ref<Image> square = imageCroppedToSquare(*frame, kLargeVideoImageSide);
        platform::mainQueue().async([weak, square] {
            if (const auto self = weak.lock()) {
                self->announceChange(kVideoThumbnailImage);
                self->setLargeImage(square);
            }
        });
    });
    return nullptr;
}

Ref<Image> KWCMediaObject::cachedImageElseLoad(const std::string& key, const platform::Key& announced,
                                               std::function<Ref<Image>()> make)
{
    if (Ref<Image> cached = cachedImage(key)) return cached;
    storeEmptyMarker(key);
    imageQueue()->addOperation([weak = platform::Weak<KWCMediaObject>(this), key, announced, make = std::move(make)] {
        // The operation may have waited its turn for a while; if the object has gone, the costly
        // make() is skipped.
        if (weak.expired()) return;
        const Ref<Image> image = make();
        // The empty marker stays in the cache, so a picture that could not be made is not tried
        // again on each call.
        if (!image || image->isEmpty()) return;
        imageCache()->setObjectForKey(image, key);
        // Observers are told on the main queue, after the image is in the cache, so a getter
        // called in reply finds it.
        platform::mainQueue().async([weak, announced] {
            if (const auto self = weak.lock()) self->announceChange(announced);
        });
    });
    return nullptr;
}

void KWCMediaObject::smallImageUseCache(ImageCompletion completion, bool useCache)
{
    loadImage(ImageSize::small, std::move(completion), useCache);
}

void KWCMediaObject::largeImageUseCache(ImageCompletion completion, bool useCache)
{
    loadImage(ImageSize::large, std::move(completion), useCache);
}

void KWCMediaObject::loadImage(ImageSize size, ImageCompletion completion, bool useCache)
{
    // The key is fixed when the load is requested, so the result is stored under the identity the
    // item had then.
    const std::string key = size == ImageSize::small ? smallImageKey() : largeImageKey();
    if (useCache) {
        if (Ref<Image> cached = cachedImage(key)) {
            if (completion) onMainThread([completion, cached] { completion(cached); });
            return;
        }
    }
    // Content type, URL and bounds are read now, on the calling thread, and copied into the
    // operation, which then needs the object itself only for its artwork.
    const bool movie = hasVideo();
    const platform::URL url = URL();
    const std::pair<int, int> bounds = videoThumbnailBounds();
    // The reference is bound to one of two static keys, which outlive the blocks below, so
    // capturing it by reference leaves nothing dangling.
    const platform::Key& announced = size == ImageSize::small ? kSmallImage : kLargeImage;
    const platform::Weak<KWCMediaObject> weak(this);
    imageQueue()->addOperation([weak, movie, url, bounds, key, size, &announced, completion = std::move(completion)] {
        if (weak.expired()) return;
        Ref<Image> stored;
        if (movie) {
            if (Ref<Image> frame = videoFrame(url, bounds)) {
                stored = imageCroppedToSquare(*frame, kLargeVideoImageSide);
                // The small picture is scaled from the square and not from the frame, so both
                // sizes show the same cut-out.
                if (size == ImageSize::small) stored = imageScaledToSize(*stored, {kSmallImageSide, kSmallImageSide});
            }
        } else {
            Ref<Image> artwork;
            {
                // The strong reference lasts only for this block, while the artwork is fetched.
                // The scaling further down works on the image alone and does not hold the object.
                const Ref<KWCMediaObject> self = weak.lock();
                if (!self) return;
                artwork = self->artworkImage();
                // An image object without content counts as no artwork; otherwise it would be
                // scaled, cached and announced as a loaded picture.
                if (artwork && artwork->isEmpty()) {
                    platform::log("Warning: the artwork of %@ could not be decoded", self->identifier());
                    artwork = nullptr;
                }
            }
            if (artwork && size == ImageSize::small) {
                // A small load already has the full artwork in hand, so it fills the large slot
                // too. This is queued ahead of the announcement of the small image below.
                platform::mainQueue().async([weak, artwork] {
                    if (const auto self = weak.lock()) self->setLargeImage(artwork);
                });
                stored = imageScaledToSize(*artwork, {kSmallImageSide, kSmallImageSide});
            } else {
                stored = artwork;
            }
        }
        // When nothing was made, the cache is left alone and whatever stands under the key stays.
        if (stored) imageCache()->setObjectForKey(stored, key);
        platform::mainQueue().async([weak, stored, &announced, completion] {
            const auto self = weak.lock();
            if (!self) return;
            // Observers are told before the completion runs. A null result is not announced, but
            // the completion still receives it; once the object has gone, neither happens.
            if (stored) self->announceChange(announced);
            if (completion) completion(stored);
        });
    });
}

void KWCMediaObject::setLargeImage(Ref<Image> image)
{
    // A null image is ignored, so it cannot replace one that is already cached.
    if (image) imageCache()->setObjectForKey(std::move(image), largeImageKey());
}

void KWCMediaObject::generateVideoThumbnailImage(ImageCompletion completion)
{
    const platform::URL url = URL();
    if (!url.isValid()) {
        if (completion) completion(nullptr);
        return;
    }
    // The block captures only values and not the object, so the frame can be read even after the
    // object has gone.
    platform::globalQueue().async([url, bounds = videoThumbnailBounds(), completion = std::move(completion)] {
        Ref<Image> frame = videoFrame(url, bounds);
        if (completion) completion(frame);
    });
}

bool KWCMediaObject::hasVideo() const { return platform::UniformType::conformsTo(contentType(), platform::UniformType::kMovie); }

bool KWCMediaObject::hasAudio() const
{
    // An item that is not a movie is taken to have sound, without opening anything.
    if (!hasVideo()) return true;
    const platform::URL url = URL();
    if (!url.isFileURL()) return false;
    const platform::Result<bool> sound = platform::MovieFile::hasAudioStream(url.path());
    // A file that cannot be read counts as having no sound.
    return sound && *sound;
}

// MARK: equality

bool KWCMediaObject::isEqualToMediaObject(const KWCMediaObject& other) const
{
    // For two different objects the order of the tests below matters: the hash() calls fill in
    // _hashedIdentifier on both sides, and the last test dereferences it.
    if (this == &other) return true;
    // Unequal hashes rule equality out; equal ones leave the identifiers they were made from.
    return &classInfo() == &other.classInfo() && hash() == other.hash() && *_hashedIdentifier == *other._hashedIdentifier;
}

bool KWCMediaObject::isEqual(const platform::Object& other) const
{
    // The cast lets subclasses through; isEqualToMediaObject then requires both to be of exactly
    // the same class.
    const auto* mediaObject = dynamic_cast<const KWCMediaObject*>(&other);
    return mediaObject && isEqualToMediaObject(*mediaObject);
}

std::size_t KWCMediaObject::hash() const
{
    // The acquire load pairs with the release store below: whoever sees a nonzero hash also sees
    // the identifier stored before it.
    if (const std::size_t kept = _hash.load(std::memory_order_acquire)) return kept;
    auto hashed = std::make_shared<const std::string>(identifier());
    // Zero means "not made yet", so the lowest bit is forced on: a mixed value of 0 becomes 1, and
    // 6 becomes 7. Values 6 and 7 now collide, which is harmless because equality goes on to
    // compare the identifiers.
    const std::size_t made = (std::hash<std::string>{}(*hashed) ^ std::hash<const void*>{}(&classInfo())) | 1;
    // The identifier must be in place before the hash is published on the next line.
    _hashedIdentifier = std::move(hashed);
    _hash.store(made, std::memory_order_release);
    return made;
}

void KWCMediaObject::forgetHash()
{
    // Undone in the reverse order of hash(): the zero goes in first, so the hash stops counting as
    // made before its identifier is dropped.
    _hash.store(0, std::memory_order_release);
    _hashedIdentifier.reset();
}
