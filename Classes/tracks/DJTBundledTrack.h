#pragma once
#include "Classes/core/QBTrack.h"

/// A track over a sound file among the application's resources (the scratch sample, the
/// demo tracks), made from a dictionary naming the file under "filename" and, optionally,
/// its picture under "artworkName". It is its own media object; its archive names the
/// resource again (`resourceNames`), so it comes back as the same bundled track. Main thread.
class DJTBundledTrack : public QBTrack {
    QB_OBJECT(DJTBundledTrack)
public:
    static inline const std::string kFilenameKey = "filename";
    static inline const std::string kArtworkNameKey = "artworkName";
    static inline const std::string kURLKey = "URL";

    DJTBundledTrack() = default;

    /// The track of the resource the dictionary names; null and one log line when the
    /// bundle has no such file.
    static platform::Ref<DJTBundledTrack> trackWithTrackDictionary(const platform::ValueDictionary& dictionary);

    /// The track itself.
    platform::Ref<platform::Object> mediaObject() const override;
    platform::URL URL() const override;
    void setURL(const platform::URL& url) override;
    platform::URL videoURL() const override { return URL(); }
    /// The resource's file name without its extension.
    platform::Value persistentID() const override;
    /// The image the "artworkName" attribute names.
    platform::Ref<platform::Object> artworkImage() const override;
    /// "filename" and, when set, "artworkName": what the track's archive needs to make it again.
    platform::ValueDictionary resourceNames() const;

    /// With another bundled track: equal URLs; never equal to another kind of track.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
};
