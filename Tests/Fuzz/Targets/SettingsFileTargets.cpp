/*
 * Puts each input where start-up would find a settings file, strings table or sampler preset,
 * loads it with the program's own classes and checks what must hold for any content. The format
 * target is the exception: it passes its text straight to the formatter. Files go into one
 * temporary folder with a subfolder for each target, and the objects that read them are made anew
 * for every input. A run returns an empty text on success, or a sentence saying which promise was
 * broken.
 */
#include "Fuzz/Targets/SettingsFileTargets.h"

#include "Classes/libraries/QBSamplerPreset.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Fuzz/Targets/PropertyListTargets.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qbfuzz {

using platform::PropertyList;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

// Written by one store and looked up by the next in readPreferences.
constexpr std::string_view kProbeKey = "FuzzProbe";
// The most set-aside copies of unreadable settings that may lie beside the file: 3 pass, a fourth
// is a failure.
constexpr std::size_t kKeptUnreadableCopies = 3;

// One folder for the whole run: each input replaces the files of the one before.
const qbtest::TemporaryFolder& workFolder()
{
    static const qbtest::TemporaryFolder folder;
    return folder;
}

std::string_view textOf(std::span<const std::uint8_t> input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

Bytes written(const ValueDictionary& dictionary, PropertyList::Format format)
{
    auto data = PropertyList::write(Value(dictionary), format);
    return data ? data->vector() : Bytes{};
}

// Unlike a list that skips failures, this one has two entries in every case; a format that cannot
// be written leaves an empty seed.
std::vector<Bytes> bothFormats(const ValueDictionary& dictionary)
{
    return {written(dictionary, PropertyList::Format::binary), written(dictionary, PropertyList::Format::xml)};
}

// Counts by name, in this folder only and not below it. The folder must exist, since the iterator
// throws otherwise; readPreferences makes it first.
std::size_t unreadableCopies(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) ++count;
    return count;
}

// The settings file as start-up reads it: whatever it holds, the store starts, a change is
// saved, and a store that starts over the saved file sees the change.
std::string readPreferences(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    const std::string folder = workFolder().makeFolder("Preferences");
    const std::string path = workFolder().writeFile("Preferences/app.plist", textOf(input));
    {
        // The block ends this store before the next one starts over the same path, so the change
        // can only be found through the file.
        platform::Defaults defaults(path);
        (void)defaults.dictionaryRepresentation();
        defaults.setObjectForKey(Value("saved"), kProbeKey);
        // Even a file that could not be understood must not prevent saving, or the user's changes
        // would be lost at each start.
        if (!defaults.synchronize()) return "a change to settings read from the file is not saved";
    }
    if (unreadableCopies(folder) > kKeptUnreadableCopies) return "more unreadable copies kept than the bound";
    const platform::Defaults restarted(path);
    if (restarted.stringForKey(kProbeKey) != "saved") return "a saved change is not read at the next start";
    return {};
}

// Ordinary settings with one entry that nests every kind of value, so that mutations reach both
// the plain and the rare encodings.
ValueDictionary settingsSeed()
{
    return {{"DJSamplePresetName", Value("Essentials")},
            {"DJMixerCrossfaderCurve", Value(0.5)},
            {"DJDeckCount", Value(2)},
            {"DJLastTrack", Value("/home/dj/Music/Déjà vu.mp3")},
            {std::string(FXPackManager::kFavoritesDefaultsKey), Value(ValueArray{Value("BCDelay"), Value("BCPhaser")})},
            {"every", Value(everyKindDictionary())}};
}

std::vector<Bytes> preferencesSeeds()
{
    // In UTF-8 the byte E9 opens a sequence of three bytes, and the space that follows it here
    // cannot continue one. The text is therefore invalid despite the encoding it declares.
    std::vector<Bytes> seeds = bothFormats(settingsSeed());
    // A text in Latin-1 where UTF-8 belongs, as older versions could leave behind.
    const std::string_view latin1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>DJLastTrack</key><string>Caf\xe9 del Mar.mp3</string></dict></plist>\n";
    seeds.emplace_back(latin1.begin(), latin1.end());
    return seeds;
}

// A strings table in a bundle of its own: a lookup answers a text, a missing key stands for
// itself, and the table's state does not change between two lookups.
std::string readStringsTable(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    workFolder().writeFile("Bundle/en.lproj/Localizable.strings", textOf(input));
    const platform::LocalizedStrings strings(platform::Bundle(workFolder().pathOf("Bundle")));
    // Taken before the first lookup and compared after the last, so a table that is loaded or
    // dropped by a lookup shows up as a change.
    const bool readable = strings.hasTable("Localizable");
    (void)strings.localizedString("OK");
    if (strings.localizedString("fuzz.absent.key") != "fuzz.absent.key") return "a missing key does not stand for itself";
    if (strings.hasTable("Localizable") != readable) return "a table changed between two lookups";
    return {};
}

// The seeds are property lists in both formats, although the file they fill is named ".strings".
// One key holds a conversion itself.
std::vector<Bytes> stringsTableSeeds()
{
    return bothFormats({{"OK", Value("Okay")}, {"Essentials", Value("Grundausstattung")}, {"Deck %d", Value("Deck %d")}});
}

// A format from a strings table, filled as the program fills them: whatever the text asks
// for, what comes out is bounded by the text and its arguments, and a text without a
// conversion stands as it is.
std::string fillFormat(std::span<const std::uint8_t> input)
{
    const std::string_view format = textOf(input);
    // The arguments are fixed and the text is not, so conversions may ask for another type than
    // the one supplied, or for more than the five given. The value 1e300 takes 301 digits when
    // written out in full, and the cast makes the last argument a pointer to print rather than
    // text to read.
    const std::string filled = platform::format(format, 12, std::string("quib"), 1e300, Value(ValueArray{Value(1), Value("two")}),
                                                static_cast<const void*>(input.data()));
    // The bound grows with the text and leaves room for short ones: a format of 4 bytes may give
    // up to 8 * 4 + 4096 = 4128.
    if (filled.size() > 8 * format.size() + 4096) return "a filled format grew beyond its bound";
    if (format.find('%') == std::string_view::npos && filled != format) return "a text without a conversion changed";
    return {};
}

// Besides ordinary labels these hold a width taken from an argument, a very large precision, a
// numbered argument, length modifiers and a percent sign with nothing after it.
std::vector<Bytes> formatSeeds()
{
    std::vector<Bytes> seeds;
    for (const std::string_view format : {"Load (%d)", "%@ %@", "Deck %d of %s", "%.2f BPM", "%5.1f%%", "%-8s|%08x|%p",
                                          "%u %i %g %@", "%*d", "%.999999999f", "%Lf", "%1$@", "%lu%qd%zd", "100%"})
        seeds.emplace_back(format.begin(), format.end());
    return seeds;
}

// Accepts the prefix followed by a pad number in its plain spelling: after
// "DJSampleNameForPlayer", "7" passes if there are that many pads, while "07", "123" and "7a" do
// not.
bool isPadKey(const std::string& key, std::string_view prefix)
{
    if (key.rfind(prefix, 0) != 0) return false;
    const std::string number = key.substr(prefix.size());
    if (number.empty() || number.size() > 2 || number.front() == '0') return false;
    if (number.find_first_not_of("0123456789") != std::string::npos) return false;
    // The checks above leave one or two digits, so the conversion can neither throw nor overflow.
    const int pad = std::stoi(number);
    return pad >= 1 && pad <= Sampler::kPlayerCount;
}

// A sampler preset fills at most the sampler's pads, and nothing else in the settings.
std::string readSamplerPreset(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    const std::string path = workFolder().writeFile("Sampler Presets/2 Fuzz.plist", textOf(input));
    // Starts empty, so every key found after applying the preset was written by the preset.
    ValueDictionary values;
    QBSamplerPreset preset(path);
    preset.applyToUserDefaults(values);
    for (const auto& [key, value] : values) {
        if (key == "DJSamplePresetName") continue;
        if (!isPadKey(key, "DJSampleNameForPlayer") && !isPadKey(key, "DJSampleColorForPlayer"))
            return "a sampler preset wrote the setting " + key;
    }
    (void)preset.attributedName();
    // Applied to the pads, it names no file outside the bundle's resources and Documents.
    const auto sampler = platform::make<Sampler>();
    preset.applyToSampler(*sampler);
    // The closing slash matters for the comparison by prefix: without it a neighbour such as
    // "Documents2" would count as inside "Documents".
    const std::string resources = platform::Bundle::main().resourcePath() + "/";
    const std::string documents = platform::ApplicationContainer::documentsFolder() + "/";
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number) {
        const platform::URL& url = sampler->playerNumber(number)->fileURL();
        // A pad without a valid address was given no file, so there is nothing to check.
        if (!url.isValid()) continue;
        // Links are followed first, so a path that starts inside a permitted folder but leads
        // elsewhere is judged by where it ends. If it cannot be resolved, the path is judged as
        // written.
        const auto real = platform::FileManager::resolvingSymbolicLinks(url.path());
        const std::string file = real ? *real : url.path();
        const auto inside = [&](const std::string& folder) {
            // The folder may itself be reached through a link. If "/a/Documents" leads to
            // "/b/Docs", a resolved file starts with "/b/Docs/" and would fail against the
            // unresolved name alone.
            const auto root = platform::FileManager::resolvingSymbolicLinks(folder);
            return file.starts_with(folder) || (root && file.starts_with(*root + "/"));
        };
        if (!inside(resources) && !inside(documents)) return "a sampler preset gave a pad the file " + file;
    }
    return {};
}

std::vector<Bytes> samplerPresetSeeds()
{
    ValueArray paths, colors;
    for (int pad = 1; pad <= Sampler::kPlayerCount; ++pad) {
        paths.push_back(Value("Samples/Pad " + std::to_string(pad) + ".wav"));
        // The colours repeat as 1, 2, 3, 0 over the pads.
        colors.push_back(Value(pad % 4));
    }
    std::vector<Bytes> seeds = bothFormats({{"paths", Value(paths)}, {"colors", Value(colors)}});
    // The second set has paths that climb or are absolute, entries of the wrong kind, and lists
    // shorter than those above.
    for (Bytes& seed : bothFormats({{"paths", Value(ValueArray{"../../etc/passwd", "/etc/hosts", 3, ""})},
                                    {"colors", Value(ValueArray{"red", 2.5, 1})},
                                    {"imageName", Value("essentials")},
                                    {"attributedName", Value("<html><body><b>Big</b> <i>Room</i></body></html>")}}))
        seeds.push_back(std::move(seed));
    // Adds the bundled preset as one more seed if it can be found, read and written; otherwise the
    // four seeds above have to do.
    if (const auto bundled = platform::Bundle::main().pathForResource("1 Essentials", "plist", "Sampler Presets"))
        if (auto contents = PropertyList::readFile(*bundled))
            if (auto data = PropertyList::write(*contents, PropertyList::Format::xml)) seeds.push_back(data->vector());
    return seeds;
}

// The effect favourites come from the settings file (and the cloud): whatever they hold,
// the manager lists texts only, and its edits keep the list in step.
std::string readEffectFavorites(std::span<const std::uint8_t> input)
{
    const platform::LogCapture quiet;
    const std::string path = workFolder().writeFile("Favorites/app.plist", textOf(input));
    platform::Defaults defaults(path);
    const platform::LocalizedStrings strings(platform::Bundle(workFolder().pathOf("Favorites")));
    // Made after the settings and strings it is given, and so destroyed before them.
    FXPackManager manager(defaults, strings);
    const std::size_t count = manager.favoriteTypes().size();
    manager.addFavoriteType("BCFlanger");
    const std::size_t added = manager.favoriteTypes().size();
    // The count may also stay the same, because the input can already list this effect.
    if (added != count && added != count + 1) return "adding a favourite changed the count by more than one";
    // A move needs two entries. With an empty list, added - 1 would wrap round to the largest
    // index.
    if (added > 1) manager.moveFavoriteTypeAtIndexToIndex(0, added - 1);
    if (manager.favoriteTypes().size() != added) return "moving a favourite changed the count";
    manager.removeFavoriteType("BCFlanger");
    const std::vector<std::string> left = manager.favoriteTypes();
    // Absence is demanded only if the add above made a new entry. If the count stayed the same,
    // the name may have come from the input, possibly more than once, and nothing is claimed about
    // what remains.
    if (std::find(left.begin(), left.end(), "BCFlanger") != left.end() && added == count + 1)
        return "a removed favourite is still listed";
    return {};
}

// A list with a repeated name, a number and an inner list, then a single text where a list
// belongs.
std::vector<Bytes> effectFavoritesSeeds()
{
    const std::string key(FXPackManager::kFavoritesDefaultsKey);
    std::vector<Bytes> seeds = bothFormats(
        {{key, Value(ValueArray{Value("BCDelay"), Value("SVTempoGate"), Value("BCDelay"), Value(3), Value(ValueArray{})})}});
    for (Bytes& seed : bothFormats({{key, Value("BCDelay")}})) seeds.push_back(std::move(seed));
    return seeds;
}

}  // namespace

std::vector<FuzzTarget> settingsFileTargets()
{
    // Each entry gives the target's name, the source of its seeds and the function that runs one
    // input.
    return {
        {"preferences", preferencesSeeds, readPreferences},
        {"strings-table", stringsTableSeeds, readStringsTable},
        {"strings-format", formatSeeds, fillFormat},
        {"sampler-preset", samplerPresetSeeds, readSamplerPreset},
        {"effect-favorites", effectFavoritesSeeds, readEffectFavorites},
    };
}

}  // namespace qbfuzz
