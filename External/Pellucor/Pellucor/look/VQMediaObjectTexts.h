#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <optional>
#include <string>

class VQMediaObjectDetailsView;

/// The texts a library cell shows of an object's tempo, key and duration, made by the
/// transformers of the shared extended-info data source as they stood when the texts were made
/// (the application installs the data source before the library's first cell). Main thread.
class VQMediaObjectTexts {
public:
    VQMediaObjectTexts();

    const platform::Ref<platform::ValueTransformer>& keyTransformer() const noexcept { return _keyTransformer; }
    const platform::Ref<platform::ValueTransformer>& accessibleKeyTransformer() const noexcept { return _accessibleKeyTransformer; }
    const platform::Ref<platform::ValueTransformer>& bpmTransformer() const noexcept { return _bpmTransformer; }
    const platform::Ref<platform::ValueTransformer>& durationTransformer() const noexcept { return _durationTransformer; }

    /// "<tempo> BPM" for a finite tempo whose whole part is `lowestShown` or more; else none.
    std::optional<std::string> bpmText(const platform::Value& bpm, long lowestShown = 1) const;
    /// The duration (seconds) as shown; the framework's own transformer without a data source.
    std::optional<std::string> durationText(const platform::Value& seconds) const;
    /// Puts the key and its spoken form on `details`; "" for both when none is known (none,
    /// or below 0).
    void showKey(VQMediaObjectDetailsView& details, const platform::Value& key) const;
    /// Puts a music-library song's title and artist (read through the given item property
    /// names; no artist name, no artist), duration, tempo (above 0 only), key and explicit mark
    /// on `details`; answers whether the song has a file of its own to play.
    bool showSong(VQMediaObjectDetailsView& details, platform::Object& song, const std::string& titleProperty,
                  const std::string& artistProperty) const;

private:
    platform::Ref<platform::ValueTransformer> _keyTransformer;
    platform::Ref<platform::ValueTransformer> _accessibleKeyTransformer;
    platform::Ref<platform::ValueTransformer> _bpmTransformer;
    platform::Ref<platform::ValueTransformer> _durationTransformer;
};
