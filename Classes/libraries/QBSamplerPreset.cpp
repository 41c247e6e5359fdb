/*
 * Reads and writes property-list files that hold the sampler's pad files and colours as two
 * parallel lists, where entry i belongs to pad i + 1. Construction takes only the image name and
 * title from the file; the lists are read again each time the preset is applied, so applying uses
 * what the file holds at that moment. A preset can be applied to a live sampler or written as keys
 * into a defaults dictionary. Rename and delete work only while a user collection owns the preset.
 */
#include "Classes/libraries/QBSamplerPreset.h"

#include "Classes/libraries/QBSamplerPresetCollection.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/core/QBAppUtilities.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/AttributedString.h"

#include <algorithm>
#include <cstddef>

namespace {
// The pad count as a size, to be compared with list lengths without mixing signed and unsigned.
constexpr std::size_t kPads = static_cast<std::size_t>(Sampler::kPlayerCount);

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Trims both ends and leaves the middle alone. If every character is trimmed, the result is an
// empty string.
template <class Predicate>
std::string trimmed(std::string text, Predicate shouldTrim)
{
    std::size_t first = 0, last = text.size();
    while (first < last && shouldTrim(text[first])) ++first;
    while (last > first && shouldTrim(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A missing entry or one of another kind becomes an empty array, so the callers' loops simply do
// not run.
platform::ValueArray arrayOf(const platform::Value& contents, const char* key)
{
    const platform::Value entry = contents[key];
    return entry.isArray() ? entry.asArray() : platform::ValueArray();
}

// A number stored as floating point or as text is not accepted as a colour.
bool isInteger(const platform::Value& value)
{
    using platform::ValueKind;
    return value.kind() == ValueKind::int32 || value.kind() == ValueKind::int64 || value.kind() == ValueKind::uint64;
}

}  // namespace

const platform::ClassInfo& QBSamplerPreset::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBSamplerPreset>("QBSamplerPreset", platform::Object::staticClassInfo())
            .readOnly("name", &QBSamplerPreset::name);
    return info;
}

QB_REGISTER_CLASS(QBSamplerPreset);

QBSamplerPreset::QBSamplerPreset(std::string path) : _filename(std::move(path)) { readFile(); }

QBSamplerPreset::QBSamplerPreset(std::string filename, QBSamplerPresetCollection& collection)
    : _filename(std::move(filename)), _collection(&collection), _inCollection(true)
{
    // Runs after the initialisers because path() needs both the file name and the collection to
    // locate the file.
    readFile();
}

void QBSamplerPreset::readFile()
{
    // A default-made preset has no file to read.
    if (_filename.empty()) return;
    const auto contents = platform::PropertyList::readFile(path());
    if (!contents || !contents->isDictionary()) return;
    if (const platform::Value image = (*contents)["imageName"]; image.isString()) _imageName = image.asString();
    const platform::Value title = (*contents)["attributedName"];
    // The title may be stored as text or as data. Either way only its bytes are kept here, and
    // parsing waits until attributedName() is called.
    if (title.isString()) {
        _attributedNameBytes = title.asString();
    } else if (title.kind() == platform::ValueKind::data) {
        const std::vector<std::uint8_t> bytes = title.asData().vector();
        _attributedNameBytes = std::string(bytes.begin(), bytes.end());
    }
}

std::string QBSamplerPreset::localizedClassName() { return QBAppUtilities::localizedStringForKey("Preset"); }

platform::Ref<QBSamplerPresetCollection> QBSamplerPreset::collection() const { return _collection.lock(); }

std::string QBSamplerPreset::path() const
{
    // For a preset opened by its path, _filename holds that whole path and is returned as it is.
    const auto owner = _collection.lock();
    return owner ? platform::paths::join(owner->path(), _filename) : _filename;
}

bool QBSamplerPreset::isBuiltInOrLoose() const
{
    const auto owner = _collection.lock();
    return !owner || owner->isBuiltIn();
}

std::string QBSamplerPreset::name() const
{
    // The last component is taken first because _filename can be a full path.
    const std::string base = platform::paths::deletingExtension(platform::paths::lastComponent(_filename));
    // Digits are trimmed before blanks: "10 Club 2" becomes " Club " and then "Club". A user
    // preset of that name keeps "10 Club 2".
    return isBuiltInOrLoose() ? trimmed(trimmed(base, isDigit), isBlank) : base;
}

void QBSamplerPreset::setName(const std::string& text)
{
    if (isBuiltInOrLoose()) return;
    const std::optional<std::string> to = moveFileToName(path(), text);
    if (!to) return;
    // The file has already been moved at this point. Storing the new name makes path() lead to it
    // again.
    const platform::ChangeNotice notice(*this, platform::Key("name"));
    _filename = platform::paths::lastComponent(*to);
}

bool QBSamplerPreset::validateName(const std::string& text) const
{
    return !isBuiltInOrLoose() && isFreeNameFor(path(), text);
}

bool QBSamplerPreset::deleteItem()
{
    // The locked reference keeps the collection alive during the call. A preset without a
    // collection reports false.
    const auto owner = _collection.lock();
    return owner && owner->deletePreset(*this);
}

platform::Ref<platform::AttributedString> QBSamplerPreset::attributedName()
{
    if (_attributedNameBytes) {
        // Read with the HTML reader of the text layer: nothing it names is fetched.
        _attributedName = platform::AttributedString::fromHTML(*_attributedNameBytes);
        // Dropping the bytes makes the parse happen once; later calls return the kept result,
        // whatever it was.
        _attributedNameBytes.reset();
    }
    return _attributedName;
}

bool QBSamplerPreset::takeCurrentConfiguration(const Sampler& sampler) const
{
    // Both lists get one entry per pad number, even where the sampler returns no pad; that pad is
    // written as "" with colour 0.
    platform::ValueArray paths, colors;
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number) {
        const platform::Ref<SamplePlayer> pad = sampler.playerNumber(number);
        // An empty pad keeps its place as "", so the pads after it keep theirs.
        paths.emplace_back(pad ? pad->filePath() : std::string());
        colors.emplace_back(pad ? pad->colorIndex() : std::int64_t(0));
    }
    const platform::Value contents(platform::ValueDictionary{{"paths", std::move(paths)}, {"colors", std::move(colors)}});
    const auto written = platform::PropertyList::writeFile(contents, path(), platform::PropertyList::Format::xml);
    if (!written) platform::log("Error: %@", written.error().description());
    return written.ok();
}

void QBSamplerPreset::applyToSampler(Sampler& sampler) const
{
    const auto contents = platform::PropertyList::readFile(path());
    if (!contents) platform::log("Error: %@", contents.error().description());
    if (contents && contents->isDictionary()) {
        const platform::ValueArray paths = arrayOf(*contents, "paths");
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // The number is capped before it is narrowed to 32 bits, so a very long list cannot
            // overflow it. Entries from the 1000th on all ask for number 1000, and a number
            // without a pad is skipped.
            const platform::Ref<SamplePlayer> pad = sampler.playerNumber(std::int32_t(std::min<std::size_t>(i + 1, 1000)));
            if (!pad) continue;
            // Only this entry is passed over. Those after it still go to their own pads, since the
            // number comes from the position in the list.
            if (!paths[i].isString()) {
                platform::log("Warning: sampler preset %@ names no file for pad %lu", name(), i + 1);
                continue;
            }
            pad->setFilePath(paths[i].asString());
        }
        // Colours are applied in a pass of their own, so a pad whose file entry was skipped can
        // still get its colour, and the two lists may differ in length.
        const platform::ValueArray colors = arrayOf(*contents, "colors");
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const platform::Ref<SamplePlayer> pad = sampler.playerNumber(std::int32_t(std::min<std::size_t>(i + 1, 1000)));
            if (!pad) continue;
            if (!isInteger(colors[i])) {
                platform::log("Warning: sampler preset %@ names no colour for pad %lu", name(), i + 1);
                continue;
            }
            pad->setColorIndex(colors[i].toInt64());
        }
    }
    // After the pads: changing a pad clears the name.
    sampler.setPresetName(name());
}

void QBSamplerPreset::applyToUserDefaults(platform::ValueDictionary& defaults) const
{
    const auto contents = platform::PropertyList::readFile(path());
    if (!contents) {
        platform::log("Error: %@", contents.error().description());
    } else {
        // The file may list more entries than the sampler has pads; the rest name no pad.
        const platform::ValueArray paths = arrayOf(*contents, "paths");
        // With twelve pads, a list of 14 entries writes keys 1 to 12, and a list of 3 writes keys
        // 1 to 3 and leaves the other keys in `defaults` as they were. Entries are copied without
        // a check of their kind.
        for (std::size_t i = 0; i < std::min(paths.size(), kPads); ++i)
            defaults[platform::format("DJSampleNameForPlayer%lu", i + 1)] = paths[i];
        const platform::ValueArray colors = arrayOf(*contents, "colors");
        for (std::size_t i = 0; i < std::min(colors.size(), kPads); ++i)
            defaults[platform::format("DJSampleColorForPlayer%lu", i + 1)] = colors[i];
    }
    // An empty name leaves any earlier preset name in place. A built-in "12.plist" has one, since
    // trimming the digits leaves nothing.
    if (const std::string presetName = name(); !presetName.empty()) defaults["DJSamplePresetName"] = presetName;
}
