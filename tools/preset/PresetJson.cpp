/*
 * Converts effect presets between JSON and `SBPreset`, in both directions. `presetFrom` reads each
 * JSON object through a `Fields`, which checks types and ranges, leaves the preset's default where
 * a key is absent, and at `done` refuses keys nobody asked for. The first fault throws a
 * `PresetJson::Error` that leads with the path of the value, so a preset is returned whole or not
 * at all. `sourceOf` writes the same keys back, so a key added to one side has to be added to the
 * other.
 */
#include "tools/preset/PresetJson.h"

#include "Classes/effects/engine/KnobEngine.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using nlohmann::json;

// Declared as not returning, so functions such as `typeIdOf` may end in it without a return value.
// A message reads like "lfo1.rate: must be a number".
[[noreturn]] void fail(const std::string& path, const std::string& what)
{
    throw PresetJson::Error(path + ": " + what);
}

// Reads the keys of one JSON object, refusing any key it was not asked for.
class Fields {
public:
    // Only a reference to the object is kept, so the JSON must outlive the reader. The type is
    // checked at once because the lookups that follow rely on it being an object.
    Fields(const json& object, std::string path) : m_object(object), m_path(std::move(path))
    {
        if (!object.is_object()) fail(m_path, "must be an object");
    }
    /// After the last key: any key not asked for is an error.
    void done() const
    {
        // Has to come after the last read: a key asked for later would still be missing from
        // `m_read` and be reported as unknown.
        for (const auto& [key, value] : m_object.items())
            if (!m_read.count(key)) fail(pathOf(key), "unknown key");
    }

    // Null when the key is absent, which callers take as "keep the default". The key is marked as
    // read either way, and also if the caller does nothing more with the value.
    const json* find(const std::string& key)
    {
        m_read.insert(key);
        const auto found = m_object.find(key);
        return found == m_object.end() ? nullptr : &*found;
    }
    // The root object has an empty path, so its keys stand alone ("name"), while nested ones are
    // joined with a point ("header.tempo").
    std::string pathOf(const std::string& key) const { return m_path.empty() ? key : m_path + "." + key; }

    // Leaves `value` untouched when the key is absent, so the preset's own default stands;
    // `integer` and the list readers do the same.
    void real(const std::string& key, float& value, float low, float high)
    {
        if (const json* v = find(key)) value = realOf(*v, pathOf(key), low, high);
    }
    void integer(const std::string& key, std::int32_t& value, std::int32_t low, std::int32_t high)
    {
        if (const json* v = find(key)) value = integerOf(*v, pathOf(key), low, high);
    }
    // The list must have exactly N entries, so a shorter one is an error and not a partial update.
    // Faults name the entry, as in "base[3]".
    template <std::size_t N>
    void reals(const std::string& key, std::array<float, N>& values, float low = 0.0f, float high = 1.0f)
    {
        if (const json* v = find(key)) {
            const json& list = listOf(*v, pathOf(key), N);
            for (std::size_t i = 0; i < N; ++i) values[i] = realOf(list[i], pathOf(key) + "[" + std::to_string(i) + "]", low, high);
        }
    }
    template <std::size_t N>
    void integers(const std::string& key, std::array<std::int32_t, N>& values, std::int32_t low, std::int32_t high)
    {
        if (const json* v = find(key)) {
            const json& list = listOf(*v, pathOf(key), N);
            for (std::size_t i = 0; i < N; ++i)
                values[i] = integerOf(list[i], pathOf(key) + "[" + std::to_string(i) + "]", low, high);
        }
    }

    static float realOf(const json& v, const std::string& path, float low, float high)
    {
        if (!v.is_number()) fail(path, "must be a number");
        const auto value = v.get<double>();
        // Compared as a double, before narrowing to float could move a value onto the limit. The
        // negated form also refuses NaN, for which both comparisons are false.
        if (!(value >= low && value <= high)) fail(path, "must lie in " + std::to_string(low) + ".." + std::to_string(high));
        return static_cast<float>(value);
    }
    static std::int32_t integerOf(const json& v, const std::string& path, std::int32_t low, std::int32_t high)
    {
        // A number with a decimal point is refused even when it is whole, such as 3.0.
        if (!v.is_number_integer()) fail(path, "must be a whole number");
        // Read in 64 bits and checked before narrowing, so 3000000000 is reported as out of range
        // instead of wrapping to a negative number.
        const auto value = v.get<std::int64_t>();
        if (value < low || value > high) fail(path, "must lie in " + std::to_string(low) + ".." + std::to_string(high));
        return static_cast<std::int32_t>(value);
    }
    // Returns the value it was given, so that the check can stand where the list is first used.
    static const json& listOf(const json& v, const std::string& path, std::size_t count)
    {
        if (!v.is_array() || v.size() != count) fail(path, "must be a list of " + std::to_string(count) + " values");
        return v;
    }

private:
    const json& m_object;
    std::string m_path;
    // Keys asked for so far, whether or not the object has them; `done` compares the object
    // against this set.
    std::set<std::string> m_read;
};

// Used as limits where a field may hold any 32-bit value, so that only the type and the width are
// checked.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
// Curves are numbered from 0, so the highest valid one is one below the count.
constexpr std::int32_t kLastCurve = SBPreset::kCurveCount - 1;

// Accepts the type's number or its exact name, compared with upper and lower case distinct. The
// name is looked up by trying each id in turn.
std::int32_t typeIdOf(const json& v, const std::string& path)
{
    if (v.is_number_integer()) return Fields::integerOf(v, path, 0, KnobEngine::kTypeCount - 1);
    if (!v.is_string()) fail(path, "must name an effect type");
    for (std::int32_t id = 0; id < KnobEngine::kTypeCount; ++id)
        if (v.get<std::string>() == KnobEngine::typeName(id)) return id;
    fail(path, "no effect type is called \"" + v.get<std::string>() + "\"");
}

void readGlideTable(Fields& parent, const std::string& key, SBGlideTable::Rows& rows)
{
    const json* v = parent.find(key);
    // Without the key the table keeps what the preset started with.
    if (!v) return;
    const std::string path = parent.pathOf(key);
    Fields f(*v, path);
    // The dimensions are read before the lists because they decide how long these must be: 2 rows
    // of 4 steps require 8 values and 8 flags. A dimension left out keeps the one already in
    // `rows`.
    f.integer("rows", rows.rows, 0, SBGlideTable::kMaxRows);
    f.integer("steps", rows.steps, 0, SBGlideTable::kMaxSteps);
    f.real("range", rows.range, -1e6f, 1e6f);
    const auto size = static_cast<std::size_t>(rows.rows * rows.steps);
    // Both lists are sized and zeroed first, so either may be left out of the JSON and still match
    // the dimensions.
    rows.values.assign(size, 0.0f);
    rows.flags.assign(size, 0);
    if (const json* values = f.find("values")) {
        const json& list = Fields::listOf(*values, f.pathOf("values"), size);
        for (std::size_t i = 0; i < size; ++i) rows.values[i] = Fields::realOf(list[i], f.pathOf("values"), -1e6f, 1e6f);
    }
    if (const json* flags = f.find("flags")) {
        // Checked as signed whole numbers from 0 upwards, so the cast to unsigned cannot change a
        // value.
        const json& list = Fields::listOf(*flags, f.pathOf("flags"), size);
        for (std::size_t i = 0; i < size; ++i)
            rows.flags[i] = static_cast<std::uint32_t>(Fields::integerOf(list[i], f.pathOf("flags"), 0, kIntMax));
    }
    f.done();
}

// Reads the part that LFOs and the envelope share: three amounts from 0 to 1 under keys the caller
// names, then the curves. It leaves `done` to the caller, which may have more keys to read.
void readModulator(Fields& f, float& a, const char* aKey, float& b, const char* bKey, float& c, const char* cKey,
                   std::array<float, 3>& curveAmounts, std::array<std::int32_t, 3>& curves)
{
    f.real(aKey, a, 0.0f, 1.0f);
    f.real(bKey, b, 0.0f, 1.0f);
    f.real(cKey, c, 0.0f, 1.0f);
    f.reals("curveAmounts", curveAmounts);
    f.integers("curves", curves, 0, kLastCurve);
}

// Serves both "lfo1" and "lfo2"; the key also leads the path in errors, down to
// "lfo1.glideTable.rows".
void readLfo(Fields& parent, const std::string& key, SBPreset::Lfo& lfo)
{
    const json* v = parent.find(key);
    if (!v) return;
    Fields f(*v, parent.pathOf(key));
    readModulator(f, lfo.rate, "rate", lfo.phase, "phase", lfo.amount, "amount", lfo.curveAmounts, lfo.curves);
    f.integer("rateMode", lfo.rateMode, 0, 2);
    f.integer("runMode", lfo.runMode, 0, 2);
    f.integer("quantiseSteps", lfo.quantiseSteps, 0, SBPreset::kMaxQuantisationSteps);
    f.integer("shape", lfo.shape, 0, 13);
    f.real("rateDivider", lfo.rateDivider, 0.0f, 1.0f);
    f.reals("steps", lfo.steps);
    readGlideTable(f, "glideTable", lfo.glideTable);
    f.done();
}

// Mirror of `readLfo`: each key written here must be one that it asks for, or the result would be
// refused as having an unknown key when read back.
json lfoSource(const SBPreset::Lfo& lfo)
{
    // The nested braces become a JSON object because every inner pair begins with a string; an
    // entry of another form would turn the whole into an array.
    return {{"rate", lfo.rate},
            {"phase", lfo.phase},
            {"amount", lfo.amount},
            {"curveAmounts", lfo.curveAmounts},
            {"curves", lfo.curves},
            {"rateMode", lfo.rateMode},
            {"runMode", lfo.runMode},
            {"quantiseSteps", lfo.quantiseSteps},
            {"shape", lfo.shape},
            {"rateDivider", lfo.rateDivider},
            {"steps", lfo.steps},
            {"glideTable",
             {{"rows", lfo.glideTable.rows},
              {"steps", lfo.glideTable.steps},
              {"range", lfo.glideTable.range},
              {"values", lfo.glideTable.values},
              {"flags", lfo.glideTable.flags}}}};
}

}  // namespace

// Starts from a default `SBPreset` and overwrites only what the JSON names. The effect type is the
// one key that must be present.
SBPreset PresetJson::presetFrom(const json& source)
{
    SBPreset p;
    Fields f(source, "");
    const json* effect = f.find("effect");
    if (!effect) fail("effect", "missing: every preset names its effect type");
    p.typeId = typeIdOf(*effect, "effect");
    f.integer("bodyVersion", p.bodyVersion, SBPreset::kOldestBody, SBPreset::kBodyWithRateDivider);
    if (const json* name = f.find("name")) {
        // An empty text is allowed; any other kind of value is an error.
        if (!name->is_string()) fail("name", "must be a text");
        p.name = name->get<std::string>();
    }
    // One line on how the preset sounds, for whoever edits it; the file does not carry it.
    if (const json* description = f.find("description"); description && !description->is_string())
        fail("description", "must be a text");
    // Optional as a whole and key by key, but read with its own `Fields`, so unknown keys inside
    // it are reported as "header.…".
    if (const json* header = f.find("header")) {
        Fields h(*header, "header");
        h.integer("version", p.headerVersion, SBPreset::kMinimumHeaderVersion, kIntMax);
        h.integer("word1", p.headerWord1, kIntMin, kIntMax);
        h.real("tempo", p.tempo, 0.0f, 1000.0f);
        h.real("sampleRate", p.sampleRate, 0.0f, 1e6f);
        h.integer("formatId", p.formatId, SBPreset::kFormatId, SBPreset::kFormatIdAlternate);
        h.integer("word5", p.headerWord5, kIntMin, kIntMax);
        h.integer("word7", p.headerWord7, kIntMin, SBPreset::kMaximumHeaderWord7);
        h.done();
    }
    f.reals("base", p.base);
    f.real("bypass", p.bypass, 0.0f, 1.0f);
    f.reals("curveAmounts", p.curveAmounts);
    f.integers("curves", p.curves, 0, kLastCurve);
    if (const json* depths = f.find("depths")) {
        Fields d(*depths, "depths");
        // The JSON has one list of five per source, the preset a single array in which each source
        // has its own start. The lists begin at zero, so when "depths" is given, a source left out
        // of it gets five zeros; only without "depths" altogether do the defaults remain.
        std::array<float, 5> lfo1{}, envelope{}, lfo2{};
        d.reals("lfo1", lfo1);
        d.reals("envelope", envelope);
        d.reals("lfo2", lfo2);
        for (std::size_t i = 0; i < 5; ++i) {
            p.depths[SBKnobSettings::kLfo1Depth + i] = lfo1[i];
            p.depths[SBKnobSettings::kEnvelopeDepth + i] = envelope[i];
            p.depths[SBKnobSettings::kLfo2Depth + i] = lfo2[i];
        }
        // Checked after the copy, which does no harm: a fault throws, and the preset is discarded.
        d.done();
    }
    f.integer("mixMode", p.mixMode, 0, SBPreset::kMixModeCount - 1);
    if (const json* options = f.find("options")) {
        // The message spells out the 5, so it has to be changed along with `kMaxOptions`.
        if (!options->is_array() || options->size() > SBPreset::kMaxOptions)
            fail("options", "must be a list of at most 5 options");
        for (std::size_t i = 0; i < options->size(); ++i) {
            const std::string path = "options[" + std::to_string(i) + "]";
            Fields o((*options)[i], path);
            // A missing "id" or "value" counts as 0.
            SBPreset::Option option{0, 0};
            o.integer("id", option.id, 0, kIntMax);
            o.integer("value", option.value, kIntMin, kIntMax);
            o.done();
            // This id marks the end of an option list, so an option carrying it could not be told
            // from the end.
            if (option.id == SBPreset::kOptionListEnd) fail(path + ".id", "6675 ends the option list");
            p.options.push_back(option);
        }
    }
    readLfo(f, "lfo1", p.lfo1);
    // Has no keys beyond the shared ones, so `done` follows directly.
    if (const json* envelope = f.find("envelope")) {
        Fields e(*envelope, "envelope");
        readModulator(e, p.envelope.attack, "attack", p.envelope.release, "release", p.envelope.amount, "amount",
                      p.envelope.curveAmounts, p.envelope.curves);
        e.done();
    }
    readLfo(f, "lfo2", p.lfo2);
    f.integer("quantise", p.quantise, 0, SBPreset::kMaxQuantise);
    f.integers("blockMarks", p.blockMarks, kIntMin, kIntMax);
    // Closes the root object once every top-level key, "description" included, has been asked for.
    f.done();
    return p;
}

// Writes every key, including those still at their defaults, so the result does not depend on what
// the defaults are when it is read back. Nothing is checked here: a value outside the limits is
// written as it is and refused only by `presetFrom`.
json PresetJson::sourceOf(const SBPreset& p)
{
    // The reverse of the copy in `presetFrom`: the single array is split at the same three starts
    // into lists of five.
    std::array<float, 5> lfo1{}, envelope{}, lfo2{};
    for (std::size_t i = 0; i < 5; ++i) {
        lfo1[i] = p.depths[SBKnobSettings::kLfo1Depth + i];
        envelope[i] = p.depths[SBKnobSettings::kEnvelopeDepth + i];
        lfo2[i] = p.depths[SBKnobSettings::kLfo2Depth + i];
    }
    // Made an array explicitly, so that a preset without options gives an empty list; a plain
    // `json` would be null, which the reader refuses.
    json options = json::array();
    for (const SBPreset::Option& o : p.options) options.push_back({{"id", o.id}, {"value", o.value}});
    // The type is written by name, which `typeIdOf` turns back into its number.
    return {{"effect", KnobEngine::typeName(p.typeId)},
            {"bodyVersion", p.bodyVersion},
            {"name", p.name},
            {"header",
             {{"version", p.headerVersion},
              {"word1", p.headerWord1},
              {"tempo", p.tempo},
              {"sampleRate", p.sampleRate},
              {"formatId", p.formatId},
              {"word5", p.headerWord5},
              {"word7", p.headerWord7}}},
            {"base", p.base},
            {"bypass", p.bypass},
            {"curveAmounts", p.curveAmounts},
            {"curves", p.curves},
            {"depths", {{"lfo1", lfo1}, {"envelope", envelope}, {"lfo2", lfo2}}},
            {"mixMode", p.mixMode},
            {"options", options},
            {"lfo1", lfoSource(p.lfo1)},
            {"envelope",
             {{"attack", p.envelope.attack},
              {"release", p.envelope.release},
              {"amount", p.envelope.amount},
              {"curveAmounts", p.envelope.curveAmounts},
              {"curves", p.envelope.curves}}},
            {"lfo2", lfoSource(p.lfo2)},
            {"quantise", p.quantise},
            {"blockMarks", p.blockMarks}};
}
