#pragma once
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/MemoryCache.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Image.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class KWCMediaObject;
class KWCMediaSource;

using KWCMediaObjectArray = std::vector<platform::Ref<KWCMediaObject>>;

/// Attribute keys of media objects.
inline constexpr std::string_view KWCMediaObjectArtistKey = "artist";
inline constexpr std::string_view KWCMediaObjectAlbumKey = "album";
inline constexpr std::string_view KWCMediaObjectGenreKey = "genre";
inline constexpr std::string_view KWCMediaObjectDurationKey = "duration";
inline constexpr std::string_view KWCMediaObjectCommentsKey = "comments";
inline constexpr std::string_view KWCMediaObjectAddedDateKey = "addedDate";
inline constexpr std::string_view KWCMediaObjectKindKey = "kind";
inline constexpr std::string_view KWCMediaObjectBitRateKey = "bitRate";
inline constexpr std::string_view KWCMediaObjectSampleRateKey = "sampleRate";
inline constexpr std::string_view KWCMediaObjectTrackNumberKey = "trackNumber";
inline constexpr std::string_view KWCMediaObjectExplicitContentKey = "explicitContent";
inline constexpr std::string_view KWCMediaObjectRatingKey = "rating";
inline constexpr std::string_view KWCMediaObjectYearKey = "year";
inline constexpr std::string_view KWCMediaObjectComposerKey = "composer";
inline constexpr std::string_view KWCMediaObjectBPMKey = "bpm";
inline constexpr std::string_view KWCMediaObjectKeyKey = "key";
inline constexpr std::string_view KWCMediaObjectChannelCountKey = "channelCount";
inline constexpr std::string_view KWCMediaObjectKeywordsKey = "keywords";
inline constexpr std::string_view KWCMediaObjectProtectedKey = "protected";
inline constexpr std::string_view KWCiTunesMediaObjectReleasedDateKey = "releasedDate";
inline constexpr std::string_view KWCiTunesMediaObjectGroupingKey = "grouping";
inline constexpr std::string_view KWCiTunesMediaObjectSortTitleKey = "sortTitle";

/// The tempo or key of an item that nobody has determined.
inline constexpr std::int64_t KWCMetadataNotFound = -1;

/// Posted by a media object, as its object, whose attributes arrived after it was made.
inline constexpr std::string_view KWCMediaObjectAttributesDidChangeNotification =
    "KWCMediaObjectAttributesDidChangeNotification";

/// One playable item of a source: a song, a file, a streamed track, a video. Identifier, name,
/// URL, content type and attributes, read through typed accessors; tempo and key through the
/// host's extended-info data source, cached per object; artwork and video frames loaded on
/// the shared image queue into the shared image cache. Concrete sources fill the stored
/// properties. Shared by the framework and the host; accessors, equality and the image
/// getters on the main thread. The stored properties may also be read on the image queue.
class KWCMediaObject : public platform::Object {
    QB_OBJECT(KWCMediaObject)
public:
    static inline const platform::Key kIdentifier{"identifier"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kURL{"URL"};
    static inline const platform::Key kContentType{"contentType"};
    static inline const platform::Key kFileSize{"fileSize"};
    static inline const platform::Key kModificationDate{"modificationDate"};
    static inline const platform::Key kAttributes{"attributes"};
    static inline const platform::Key kMediaSource{"mediaSource"};
    static inline const platform::Key kArtworkImage{"artworkImage"};
    static inline const platform::Key kThumbnailURL{"thumbnailURL"};
    static inline const platform::Key kAvailable{"available"};
    static inline const platform::Key kArtist{"artist"};
    static inline const platform::Key kAlbum{"album"};
    static inline const platform::Key kGenre{"genre"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kComments{"comments"};
    static inline const platform::Key kAddedDate{"addedDate"};
    static inline const platform::Key kKind{"kind"};
    static inline const platform::Key kBitRate{"bitRate"};
    static inline const platform::Key kSampleRate{"sampleRate"};
    static inline const platform::Key kTrackNumber{"trackNumber"};
    static inline const platform::Key kExplicitContent{"explicitContent"};
    static inline const platform::Key kRating{"rating"};
    static inline const platform::Key kYear{"year"};
    static inline const platform::Key kComposer{"composer"};
    static inline const platform::Key kReleaseDate{"releaseDate"};
    static inline const platform::Key kGrouping{"grouping"};
    static inline const platform::Key kSortName{"sortName"};
    static inline const platform::Key kBpm{"bpm"};
    static inline const platform::Key kKey{"key"};
    static inline const platform::Key kSmallImage{"smallImage"};
    static inline const platform::Key kLargeImage{"largeImage"};
    static inline const platform::Key kVideoThumbnailImage{"videoThumbnailImage"};

    /// Sizes of the images: the small artwork in points, the square of large video
    /// artwork and the bounds of a video thumbnail in pixels.
    static constexpr double kSmallImageSide = 64.0;
    static constexpr int kLargeVideoImageSide = 256;
    static constexpr int kVideoThumbnailMaxWidth = 340;
    static constexpr int kVideoThumbnailMaxHeight = 200;
    /// Where in a movie its pictures are taken from.
    static constexpr double kVideoFrameSeconds = 5.0;

    using ImageCompletion = std::function<void(const platform::Ref<platform::Image>& image)>;

    KWCMediaObject();
    ~KWCMediaObject() override;

    // Stored properties; any thread.
    virtual std::string identifier() const;
    virtual std::string name() const;
    virtual platform::URL URL() const;
    /// A uniform type identifier.
    virtual std::string contentType() const;
    /// Bytes.
    virtual std::uint64_t fileSize() const;
    virtual std::optional<platform::Date> modificationDate() const;
    /// None when the source gave no attributes at all.
    virtual std::optional<platform::ValueDictionary> attributes() const;
    /// Not retained: null once the source is gone.
    virtual platform::Ref<KWCMediaSource> mediaSource() const;
    /// The full-size artwork, if the source has one. Called on the image queue.
    virtual platform::Ref<platform::Image> artworkImage() const;
    virtual platform::URL thumbnailURL() const;
    virtual bool isAvailable() const { return true; }

    // Typed accessors over the attributes, with the defaults of a missing attribute.
    std::string artist() const;
    std::string album() const;
    std::string genre() const;
    /// Seconds, a number; none when missing.
    platform::Value duration() const;
    std::string comments() const;
    std::optional<platform::Date> addedDate() const;
    std::string kind() const;
    /// A number; 0 when missing.
    platform::Value bitRate() const;
    /// A number; 0 when missing.
    platform::Value sampleRate() const;
    /// A number; none when missing.
    platform::Value trackNumber() const;
    bool explicitContent() const;
    /// A number; none when missing.
    platform::Value rating() const;
    /// A number; none when missing.
    platform::Value year() const;
    std::string composer() const;
    std::optional<platform::Date> releaseDate() const;
    std::string grouping() const;
    /// The sort title, else the name.
    std::string sortName() const;

    /// The tempo: none without attributes; else the data source's answer, the "bpm"
    /// attribute or −1, kept until `clearCachedBpmAndKey`.
    platform::Value bpm();
    /// The key number: none without attributes; else the data source's answer or −1, kept
    /// until `clearCachedBpmAndKey`.
    platform::Value key();
    void clearCachedBpmAndKey();

    /// "<source identifier>:<identifier>" as a URL; invalid without a source identifier.
    /// A subclass whose identifier is a URI of its own already answers that.
    virtual platform::URL pellucorURI() const;
    /// The identifier of the source for the URI and the image keys: the source's; empty
    /// without a source, unless a subclass knows better.
    virtual std::string sourceIdentifier() const;

    /// The cached image, or null the first time, when a load starts; while it loads, and when
    /// there is none to load, the empty image. Observers of the key are told on the main
    /// thread when a loaded image arrives.
    platform::Ref<platform::Image> smallImage();
    platform::Ref<platform::Image> largeImage();
    /// A picture of the video, at most 340 × 200 (see generateVideoThumbnailImage); a source
    /// whose objects have a picture of their own may give that instead.
    virtual platform::Ref<platform::Image> videoThumbnailImage();
    /// Loads the 64 × 64 point image (the cached one with `useCache`); the completion runs on
    /// the main thread, with null when there is none.
    void smallImageUseCache(ImageCompletion completion, bool useCache);
    /// Loads the large image (the cached one with `useCache`); the completion runs on the
    /// main thread, with null when there is none.
    void largeImageUseCache(ImageCompletion completion, bool useCache);
    /// Stores `image` as the large image without telling observers.
    void setLargeImage(platform::Ref<platform::Image> image);
    /// One picture of the video, at most 340 × 200 pixels, taken at 5 s; null without a file
    /// URL or a decodable picture. The completion runs on a worker thread.
    virtual void generateVideoThumbnailImage(ImageCompletion completion);

    /// Whether the content type is a movie.
    bool hasVideo() const;
    /// Yes without video; for a video, whether its file has a sound stream (reads the file).
    virtual bool hasAudio() const;

    /// The same class and equal identifiers.
    bool isEqualToMediaObject(const KWCMediaObject& other) const;
    bool isEqual(const platform::Object& other) const override;
    /// Made of the class and the identifier, so equal objects hash alike. Kept once made, with
    /// the identifier it was made from (lookup sets ask for both often), until `setIdentifier`
    /// or `setURL`, from which subclasses may derive the identifier. Main thread.
    std::size_t hash() const override;

    /// The process-wide cache of media-object images and the queue that loads them (three
    /// at a time). Any thread.
    static platform::Ref<platform::MemoryCache> imageCache();
    static platform::Ref<platform::OperationQueue> imageQueue();
    /// The cache keys: "<source>-<identifier>-small", "-large" and "-videoThumbnail".
    std::string smallImageKey() const;
    std::string largeImageKey() const;
    std::string videoThumbnailImageKey() const;

protected:
    void setIdentifier(std::string identifier);
    void setName(std::string name);
    void setURL(platform::URL url);
    void setContentType(std::string contentType);
    void setFileSize(std::uint64_t fileSize);
    void setModificationDate(std::optional<platform::Date> date);
    void setAttributes(std::optional<platform::ValueDictionary> attributes);
    void setMediaSource(const platform::Ref<KWCMediaSource>& source);
    void setArtworkImage(platform::Ref<platform::Image> image);
    void setThumbnailURL(platform::URL url);

    /// Tells observers of `key` that it changed, as when a loaded image arrives.
    void announceChange(const platform::Key& key);
    /// The image cached under `key`; else null, with the empty image cached in its place while
    /// `make` runs on the image queue (blocking there is fine). What it makes is cached under
    /// `key` and observers of `announced` are told on the main thread; when it makes nothing the
    /// empty image stays.
    platform::Ref<platform::Image> cachedImageElseLoad(const std::string& key, const platform::Key& announced,
                                                       std::function<platform::Ref<platform::Image>()> make);
    /// The bounds a video picture is fitted into, in pixels: 340 × 200 here.
    virtual std::pair<int, int> videoThumbnailBounds() const { return {kVideoThumbnailMaxWidth, kVideoThumbnailMaxHeight}; }
    /// Called when an accessor finds no attributes at all; a subclass that reads them lazily
    /// starts its load here. Nothing in the base.
    virtual void attributesWanted() const {}

private:
    platform::Value attribute(std::string_view key) const;
    std::string stringAttribute(std::string_view key) const;
    std::optional<platform::Date> dateAttribute(std::string_view key) const;
    std::string imageKey(std::string_view suffix) const;
    /// Which image a load on the image queue makes.
    enum class ImageSize : std::uint8_t { small, large };
    /// Hands over the cached image when asked to and there is one, else queues its load into
    /// the cache; announces it and calls the completion on the main thread.
    void loadImage(ImageSize size, ImageCompletion completion, bool useCache);

    mutable std::mutex _lock;  // guards the stored properties
    std::string _identifier;
    std::string _name;
    platform::URL _url;
    std::string _contentType;
    std::uint64_t _fileSize = 0;
    std::optional<platform::Date> _modificationDate;
    std::optional<platform::ValueDictionary> _attributes;
    platform::Weak<KWCMediaSource> _mediaSource;
    platform::Ref<platform::Image> _artworkImage;
    platform::URL _thumbnailURL;

    void forgetHash();

    mutable std::atomic<std::size_t> _hash{0};  // 0: not made yet
    mutable std::shared_ptr<const std::string> _hashedIdentifier;  // what _hash was made from
    std::optional<platform::Value> _cachedBpm;  // main thread
    std::optional<platform::Value> _cachedKey;
};
