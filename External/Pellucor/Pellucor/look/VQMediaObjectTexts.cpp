/*
 * Turns the raw tempo, key and duration of an object into display texts and puts a whole song on a
 * details view. The constructor fetches one transformer per property, and the text methods run
 * values through them. `showSong` reads the song's properties and hands them to those methods. It
 * sets every text and the explicit mark, so a reused view keeps none from the song before.
 */
#include "Pellucor/look/VQMediaObjectTexts.h"

#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Media/MediaItem.h"

#include <cmath>

using platform::Ref;

namespace {

Ref<platform::ValueTransformer> sharedTransformer(std::string_view property)
{
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return info ? info->valueTransformerForProperty(property) : nullptr;
}

/// A value through `transformer`, or as it stands without one; none for none.
std::optional<std::string> transformedText(const Ref<platform::ValueTransformer>& transformer, const platform::Value& value)
{
    const platform::Value shown = transformer ? transformer->transformedValue(value) : value;
    if (shown.isNoneOrNull()) return std::nullopt;
    // Numbers are rounded to the nearest whole, halves away from zero: 127.5 gives "128".
    if (shown.isNumber()) return std::to_string(std::lround(shown.toDouble()));
    return shown.toString();
}

}  // namespace

VQMediaObjectTexts::VQMediaObjectTexts()
    : _keyTransformer(sharedTransformer("key")),
      _accessibleKeyTransformer(sharedTransformer("accessibleKey")),
      _bpmTransformer(sharedTransformer("bpm")),
      _durationTransformer(sharedTransformer("duration"))
{
}

std::optional<std::string> VQMediaObjectTexts::bpmText(const platform::Value& bpm, long lowestShown) const
{
    // The finite test must precede the cast, since converting NaN or infinity to `long` is
    // undefined. The cast drops the fraction, so 0.9 counts as 0 and is not shown when the lowest
    // is 1.
    if (!bpm.isNumber() || !std::isfinite(bpm.toDouble()) || static_cast<long>(bpm.toDouble()) < lowestShown) return std::nullopt;
    const std::optional<std::string> tempo = transformedText(_bpmTransformer, bpm);
    return tempo ? std::optional<std::string>(*tempo + " BPM") : std::nullopt;
}

std::optional<std::string> VQMediaObjectTexts::durationText(const platform::Value& seconds) const
{
    // Made on first use and shared by all instances.
    static const Ref<platform::ValueTransformer> fallback = platform::make<VQMediaDurationTransformer>();
    return transformedText(_durationTransformer ? _durationTransformer : fallback, seconds);
}

void VQMediaObjectTexts::showKey(VQMediaObjectDetailsView& details, const platform::Value& key) const
{
    // 0 is a known key; a negative number means none. A value that is not a number goes to the
    // transformers.
    const bool known = !key.isNoneOrNull() && !(key.isNumber() && key.toDouble() < 0);
    details.setKey(known ? transformedText(_keyTransformer, key).value_or(std::string()) : std::string());
    details.setAccessibleKey(known ? transformedText(_accessibleKeyTransformer, key).value_or(std::string()) : std::string());
}

bool VQMediaObjectTexts::showSong(VQMediaObjectDetailsView& details, platform::Object& song, const std::string& titleProperty,
                                  const std::string& artistProperty) const
{
    const auto value = [&](std::string_view key) { return VQMediaItemExtensions::valueOfEntity(song, key); };
    const auto text = [](const platform::Value& read) {
        return read.isNoneOrNull() ? std::nullopt : std::optional<std::string>(read.toString());
    };
    details.setTitle(text(value(titleProperty)));
    // An empty property name skips the read and clears the artist.
    details.setArtist(artistProperty.empty() ? std::nullopt : text(value(artistProperty)));
    details.setDuration(durationText(value(platform::MediaItem::kPropertyPlaybackDuration.name())));
    details.setBpm(bpmText(value("bpm")));
    showKey(details, value("key"));
    details.setExplicitContent(value("explicitContent").toBool());
    // The answer rests on the asset URL alone; the texts are set either way.
    return !value(platform::MediaItem::kPropertyAssetURL.name()).isNoneOrNull();
}
