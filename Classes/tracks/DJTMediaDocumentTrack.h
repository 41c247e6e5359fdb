#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/Observation.h"

class VQMediaDocument;

/// A track over an imported document: an audio file the user opened from elsewhere. It
/// follows the document's status (a deleted or failed document makes it unavailable) and
/// mirrors its tags into its attributes. Archived whole, with the document under
/// "mediaObject". Main thread; the document's status changes reach it through the main queue.
class DJTMediaDocumentTrack : public QBTrack, public platform::Archivable {
    QB_OBJECT(DJTMediaDocumentTrack)
public:
    static inline const platform::Key kIsAvailable{"isAvailable"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kArtist{"artist"};
    static inline const platform::Key kArtworkImage{"artworkImage"};
    static inline const platform::Key kSmallArtworkImage{"smallArtworkImage"};

    DJTMediaDocumentTrack() = default;
    ~DJTMediaDocumentTrack() override;

    /// The track of `document`.
    static platform::Ref<DJTMediaDocumentTrack> trackWithMediaDocument(const platform::Ref<VQMediaDocument>& document);

    /// Replaces the document (none clears it), observes its status and updates the attributes.
    void setMediaObject(const platform::Ref<VQMediaDocument>& document);
    /// Announces availability and stores and announces the document's duration, name,
    /// artist and artwork.
    void updateAttributes();

    platform::URL URL() const override;
    /// A document track stays on its document.
    void setURL(const platform::URL& url) override;
    /// The document URL's absolute string.
    platform::Value persistentID() const override;
    platform::Ref<platform::Object> artworkImage() const override;
    platform::Ref<platform::Object> smallArtworkImage() const override;
    /// The document is neither deleted nor failed.
    bool isAvailable() const override;

    void encode(platform::ArchiveWriter& writer) const override;
    /// Refuses an archive without a document.
    platform::VoidResult decode(platform::ArchiveReader& reader) override;

    /// With another document track: equal URLs, else equal documents; else the base rule.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

protected:
    void didCopy() override;

private:
    platform::Ref<VQMediaDocument> document() const;

    platform::Observation _statusObservation;
};
