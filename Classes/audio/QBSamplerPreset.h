#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>

/// A saved filling of the sampler's twelve pads (each pad's sample file and colour), kept as
/// a property-list file. So far only what the factory settings need: a preset opened by its
/// full path and written into a settings dictionary. Owned by its caller; main thread.
class QBSamplerPreset : public platform::Object {
    QB_OBJECT(QBSamplerPreset)
public:
    /// A preset over the file at `path`, outside any collection.
    explicit QBSamplerPreset(std::string path = {});

    /// The preset file.
    const std::string& path() const noexcept { return _path; }
    /// The file name without its extension; the numbers that order built-in presets and the
    /// white space after them are trimmed ("1 Essentials.plist" is "Essentials").
    std::string name() const;
    /// Writes the pads' samples ("DJSampleNameForPlayer1" …), colours ("DJSampleColorForPlayer1"
    /// …) and the preset's name ("DJSamplePresetName") into `defaults`. A file that cannot
    /// be read logs "Error: …" and adds only the name.
    void applyToUserDefaults(platform::ValueDictionary& defaults) const;

private:
    std::string _path;
};
