/*
 * Keeps a track in step with the imported document it holds under the media object attribute. The
 * factory, decoding and copying all go through setMediaObject(), which starts the status
 * observation. A status change then hops to the main queue and ends in updateAttributes(), which
 * stores duration, name and artist and announces availability and pictures. Those last two, like
 * the URL, are asked of the document each time.
 */
#include "Classes/tracks/DJTMediaDocumentTrack.h"

#include "Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/DispatchQueue.h"

#include <functional>

const platform::ClassInfo& DJTMediaDocumentTrack::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTMediaDocumentTrack>("DJTMediaDocumentTrack", QBTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMediaDocumentTrack);

DJTMediaDocumentTrack::~DJTMediaDocumentTrack() = default;

platform::Ref<DJTMediaDocumentTrack> DJTMediaDocumentTrack::trackWithMediaDocument(const platform::Ref<VQMediaDocument>& document)
{
    auto track = platform::make<DJTMediaDocumentTrack>();
    track->setMediaObject(document);
    return track;
}

platform::Ref<VQMediaDocument> DJTMediaDocumentTrack::document() const
{
    return platform::dynamicRefCast<VQMediaDocument>(attribute(kMediaObjectKey).objectRef());
}

void DJTMediaDocumentTrack::setMediaObject(const platform::Ref<VQMediaDocument>& document)
{
    // The old observation goes first, so the previous document starts no further updates. One
    // already waiting on the main queue still runs, but updateAttributes() reads whatever document
    // is held by then.
    _statusObservation.reset();
    {
        // The inner scope ends the notice once the attribute is set, before the observation and
        // the attribute updates below.
        const platform::ChangeNotice notice(*this, platform::Key(kMediaObjectKey));
        setAttribute(kMediaObjectKey, document ? platform::Value(document) : platform::Value());
    }
    if (document) {
        // The status changes on the document's queue; the track changes on the main thread.
        const platform::Weak<DJTMediaDocumentTrack> weak(this);
        // The track owns the observation, so the callback holds the track weakly; a strong
        // reference would form a cycle. If the track is gone when the queued block runs, nothing
        // happens.
        _statusObservation = document->observe(platform::KeyPath(VQMediaDocument::kStatus.name()), platform::Observe::newValue,
                                               [weak](const platform::Change&) {
                                                   platform::mainQueue().async([weak] {
                                                       if (const auto track = weak.lock()) track->updateAttributes();
                                                   });
                                               });
    }
    updateAttributes();
}

void DJTMediaDocumentTrack::updateAttributes()
{
    // For values computed on demand: there is nothing to store, so both calls come back to back
    // just to make observers read again.
    const auto announce = [this](const platform::Key& key) {
        willChangeValueForKey(key);
        didChangeValueForKey(key);
    };
    const auto store = [this](const platform::Key& key, const std::string& attributeKey, const platform::Value& value) {
        const platform::ChangeNotice notice(*this, key);
        setAttribute(attributeKey, value);
    };
    // Announced ahead of the early return, so that clearing the document also tells observers that
    // availability may have changed.
    announce(kIsAvailable);
    const platform::Ref<VQMediaDocument> current = document();
    if (!current) return;
    store(kDuration, kDurationKey, platform::Value(current->duration()));
    // An empty title or performer leaves the attribute as it was, so a document without tags does
    // not wipe a name already stored.
    if (const std::string title = current->name(); !title.empty()) store(kName, kNameKey, title);
    if (const std::string performer = current->artist(); !performer.empty()) store(kArtist, kArtistKey, performer);
    if (current->artworkImage()) announce(kArtworkImage);
    if (current->smallArtworkImage()) announce(kSmallArtworkImage);
}

platform::URL DJTMediaDocumentTrack::URL() const
{
    const platform::Ref<VQMediaDocument> current = document();
    return current ? current->URL() : platform::URL();
}

void DJTMediaDocumentTrack::setURL(const platform::URL&) {}

platform::Value DJTMediaDocumentTrack::persistentID() const
{
    const platform::URL url = URL();
    // Without a document or a valid URL the ID is none and not an empty string, which would look
    // like an ID shared by all such tracks.
    return url.isValid() ? platform::Value(url.absoluteString()) : platform::Value();
}

platform::Ref<platform::Object> DJTMediaDocumentTrack::artworkImage() const
{
    const platform::Ref<VQMediaDocument> current = document();
    return current ? current->artworkImage() : nullptr;
}

platform::Ref<platform::Object> DJTMediaDocumentTrack::smallArtworkImage() const
{
    const platform::Ref<VQMediaDocument> current = document();
    return current ? current->smallArtworkImage() : nullptr;
}

bool DJTMediaDocumentTrack::isAvailable() const
{
    const platform::Ref<VQMediaDocument> current = document();
    // Any status other than failed counts as available; without a document the answer is false.
    return current && current->status() != VQMediaDocumentStatusFailed;
}

void DJTMediaDocumentTrack::encode(platform::ArchiveWriter& writer) const
{
    // Only the document is written here; decode() derives duration, name and artist from it again
    // through setMediaObject().
    writer.encodeObject(kMediaObjectKey, document().get());
}

platform::VoidResult DJTMediaDocumentTrack::decode(platform::ArchiveReader& reader)
{
    platform::Ref<VQMediaDocument> decoded = reader.decodeObjectOfClass<VQMediaDocument>(kMediaObjectKey);
    // Refused before anything is set, so a failed decode leaves the track's attributes as they
    // were.
    if (!decoded) return platform::Error("DJTMediaDocumentTrack", 1, "the archive holds no document");
    setMediaObject(decoded);
    return {};
}

void DJTMediaDocumentTrack::didCopy()
{
    const platform::Ref<VQMediaDocument> current = document();
    // The attribute is cleared and then set again through setMediaObject(), so that the copy
    // observes the document's status itself.
    setAttribute(kMediaObjectKey, platform::Value());
    if (current) setMediaObject(current);
}

bool DJTMediaDocumentTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    const auto* track = dynamic_cast<const DJTMediaDocumentTrack*>(&other);
    if (track == nullptr) return QBTrack::isEqual(other);
    // Neither URLs nor sources decide while a track is not restored: the stored identity does.
    if (const std::optional<bool> decided = isEqualByURLOrSource(*this, *track)) return *decided;
    return QBTrack::isEqual(other);
}

std::size_t DJTMediaDocumentTrack::hash() const
{
    return hashOfURLElseBase();
}
