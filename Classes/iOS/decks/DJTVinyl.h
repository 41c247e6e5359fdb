#pragma once
#include "Platform/UI/Layer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class DispatchQueue;
class Image;
}  // namespace platform
class DJTTurntableViewConfigs;

/// The record on a turntable's platter: the skin's record with the track's artwork (over the
/// whole record, or on its label only), a tape marker, and grooves engraved from the track's
/// loudness, so that a glance shows where the loud and quiet passages are (the song's start at
/// the rim, its end at the label). The picture is composed on one shared serial queue,
/// "com.corvandine.vinylImgCreation", and taken only while no newer request was made and the
/// layer still exists. Main thread, but for the composing.
class DJTVinyl : public platform::Layer {
    QB_OBJECT(DJTVinyl)
public:
    /// The track's loudness, one byte a sample (0 to 255), the song's start first.
    using WaveSamples = std::shared_ptr<const std::vector<std::uint8_t>>;

    DJTVinyl(platform::Ref<platform::Image> vinylImage, platform::Ref<platform::Image> tapeImage,
             platform::Ref<DJTTurntableViewConfigs> configs);
    ~DJTVinyl() override;

    const platform::Ref<platform::Image>& artwork() const noexcept { return m_artwork; }
    void setArtwork(platform::Ref<platform::Image> artwork) { setArtworkRecreatingLayerContentsImmediatly(std::move(artwork), true); }
    void setArtworkRecreatingLayerContentsImmediatly(platform::Ref<platform::Image> artwork, bool immediately);
    /// Shows `record` at once (a picture made for `artwork` elsewhere) and composes anew.
    void setVinylHavingArtworkForArtwork(platform::Ref<platform::Image> record, platform::Ref<platform::Image> artwork);
    const WaveSamples& currentWaveformData() const noexcept { return m_waveformData; }
    void setCurrentWaveformData(WaveSamples samples);
    bool showTapeMarker() const noexcept { return m_showTapeMarker; }
    void setShowTapeMarker(bool show);
    bool showArtworkOnLabel() const noexcept { return m_showArtworkOnLabel; }
    void setShowArtworkOnLabel(bool show);
    /// A new skin record; shown at once when no artwork is set, grooves and tape come back
    /// with the next composing.
    void setVinylImage(platform::Ref<platform::Image> image);

    /// The record for `artwork` without grooves or tape.
    platform::Ref<platform::Image> vinylImgForCoverArtwork(const platform::Image* artwork) const;
    /// Composing requests made so far; a result is taken only while it is the newest.
    std::uint64_t currentImageID() const noexcept { return m_currentImageID; }

    static const platform::DispatchQueue& sharedSerialQueueForVinylImageCreation();
    /// The grooves: `bigSize` pixels square, a ring per 2 (line factor 1) or 4 pixels between
    /// the rim and the label of `innerSize`; type 0 dark on a dark disc with the label left
    /// clear, type 1 light strokes over artwork.
    static platform::Ref<platform::Image> imageWithWaveGraving(double bigSize, double innerSize, const std::vector<std::uint8_t>& values,
                                                               int type, double lineWidthFactor);

private:
    /// What one composing reads, taken on the main thread.
    struct Inputs {
        platform::Ref<platform::Image> vinyl, tape, artwork, mask, grayLabel;
        WaveSamples samples;
        float innerSize = 0.0f, outerSize = 0.0f;
        bool showTape = false, onLabel = false;
    };
    Inputs inputs() const;
    static platform::Ref<platform::Image> recordFor(const Inputs& inputs);
    static platform::Ref<platform::Image> compose(const Inputs& inputs);
    void recreateVinyl();

    platform::Ref<DJTTurntableViewConfigs> m_turntableConfigs;
    WaveSamples m_waveformData;
    platform::Ref<platform::Image> m_artwork;
    platform::Ref<platform::Image> m_vinylImage;
    platform::Ref<platform::Image> m_tapeImage;
    platform::Ref<platform::Image> m_artworkMask;
    bool m_showArtworkOnLabel = false;
    bool m_showTapeMarker = false;
    platform::Ref<platform::Image> m_grayLabelOverlay;
    std::uint64_t m_currentImageID = 0;
};
