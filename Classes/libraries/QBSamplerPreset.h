#pragma once
#include "Classes/libraries/QBLibraryItem.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AttributedString.h"

#include <optional>
#include <string>
#include <vector>

class QBSamplerPresetCollection;
class Sampler;

/// A saved filling of the sampler's twelve pads (each pad's sample file and colour), kept as
/// a property-list file of a collection, or opened by its full path. Applying it fills the
/// pads and names the preset in the sampler; taking the current pads writes the file. Pad
/// paths are checked by the pads themselves: only samples inside the bundle's resources or
/// Documents are played. Owned by its collection or its caller; main thread.
class QBSamplerPreset : public QBLibraryItem {
    QB_OBJECT(QBSamplerPreset)
public:
    /// A preset over the file at `path`, outside any collection.
    explicit QBSamplerPreset(std::string path = {});
    /// The preset `filename` of `collection` (held weakly).
    QBSamplerPreset(std::string filename, QBSamplerPresetCollection& collection);

    /// The preset file.
    std::string path() const override;
    const std::string& filename() const noexcept { return _filename; }
    /// The collection; none for a preset opened by its path.
    platform::Ref<QBSamplerPresetCollection> collection() const;
    /// The file name without its extension; for a built-in preset and one without a
    /// collection the numbers that order the presets and the white space after them are
    /// trimmed ("1 Essentials.plist" is "Essentials").
    std::string name() const override;
    /// Renames a user preset's file to the text made safe as a file name; nothing for a
    /// built-in one or onto an existing file.
    void setName(const std::string& text) override;
    bool validateName(const std::string& text) const override;
    bool canLoad() const override { return false; }
    /// Deletes a user preset through its collection.
    bool deleteItem() override;
    std::string localizedKindName() const override { return localizedClassName(); }
    static std::string localizedClassName();

    /// The image resource named beside the preset in the list; empty when none.
    const std::string& imageName() const noexcept { return _imageName; }
    /// The title read from the file's HTML ("attributedName") on first request; none without one.
    platform::Ref<platform::AttributedString> attributedName();

    /// Writes the pads' files and colours, pads 1 to 12, into the preset's file (an empty
    /// pad as ""). False when the file could not be written.
    bool takeCurrentConfiguration(const Sampler& sampler) const;
    /// Gives each pad the file and colour its entry names (pads beyond the lists keep
    /// theirs; "" empties a pad; an entry of the wrong type leaves its pad and is logged),
    /// then names the preset in the sampler.
    void applyToSampler(Sampler& sampler) const;
    /// Writes the pads' samples ("DJSampleNameForPlayer1" …), colours ("DJSampleColorForPlayer1"
    /// …) and the preset's name ("DJSamplePresetName") into `defaults`. A file that cannot
    /// be read logs "Error: …" and adds only the name.
    void applyToUserDefaults(platform::ValueDictionary& defaults) const;

private:
    bool isBuiltInOrLoose() const;
    void readFile();

    std::string _filename;
    platform::Weak<QBSamplerPresetCollection> _collection;
    bool _inCollection = false;
    std::string _imageName;
    std::optional<std::string> _attributedNameBytes;
    platform::Ref<platform::AttributedString> _attributedName;
};
