/*
 * Looks up the settings of a control in a property list that is loaded on demand, and fills in
 * defaults for what an entry lacks. A request reduces the key path to its anonymous form, finds
 * the entry in the shared table and copies it into a new object. The getters then interpret that
 * copy, so objects already handed out keep their values when the table is dropped. A range end may
 * be a plain number or the name of a class-level property, which is resolved at each call.
 */
#include "Classes/core/DJModelParameters.h"

#include "Classes/core/DJModelViewUtilities.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <cmath>
#include <optional>

using platform::Value;

namespace {

// Classes whose class-level properties the table may name for a range end.
const std::initializer_list<std::string_view> kRangeClassAllowList = {"TurntableViewState", "Mixer", "Effect"};

// An empty optional means not loaded yet, which differs from a loaded table that has no entries.
std::optional<platform::ValueDictionary>& table()
{
    static std::optional<platform::ValueDictionary> loaded;
    return loaded;
}

// A failed read returns the static empty dictionary without storing it, so callers get a valid
// reference and the next request tries again. A reference to the loaded table is valid only until
// the table is reset.
const platform::ValueDictionary& loadedTable()
{
    static const platform::ValueDictionary empty;
    auto& loaded = table();
    if (loaded) return *loaded;
    const auto path = platform::Bundle::main().pathForExactResource("DJModelParameters", "plist");
    if (!path) {
        platform::log("Warning: DJModelParameters.plist missing");
        return empty;  // tried again on the next request
    }
    auto read = platform::PropertyList::readFile(*path);
    if (!read || !read->isDictionary()) {
        platform::log("Warning: DJModelParameters.plist missing");
        return empty;
    }
    loaded = read->asDictionary();
    return *loaded;
}

}  // namespace

const platform::ClassInfo& DJModelParameters::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJModelParameters>("DJModelParameters", Object::staticClassInfo())
            .property(kAllParameters, platform::ValueKind::dictionary,
                      [](Object& o) { return Value(static_cast<DJModelParameters&>(o).allParameters()); });
    return info;
}

platform::Ref<DJModelParameters> DJModelParameters::modelParametersForKeyPath(const std::string& keyPath)
{
    const auto& all = loadedTable();
    // Both decks share one entry: "turntable1.x" and "turntable2.x" are each looked up as
    // "turntable.x". The identifier isn't needed, hence the null.
    const auto found = all.find(DJModelViewUtilities::anonymousKeyPathForKeyPath(keyPath, nullptr));
    return platform::make<DJModelParameters>(found != all.end() ? found->second.asDictionary() : platform::ValueDictionary{});
}

void DJModelParameters::reloadTable() { table().reset(); }

// Resolves an entry to a float, or gives `missing` when it can't be resolved. A string needs a
// dot: the text before the first is the class and the text after the last is the property, so
// "Mixer.a.b" reads property b of Mixer. A number stored as text, such as "2", has no dot and
// gives `missing`.
float DJModelParameters::rangeEnd(const char* entry, float missing) const
{
    const auto found = m_allParameters.find(entry);
    if (found == m_allParameters.end()) return missing;
    const Value& value = found->second;
    if (value.isNumber()) return value.toFloat();
    if (!value.isString()) return missing;
    const std::string& text = value.asString();
    const auto first = text.find('.');
    if (first == std::string::npos) return missing;
    const auto* info = platform::ClassRegistry::shared().lookup(text.substr(0, first), kRangeClassAllowList);
    const auto* property = info ? info->classProperty(platform::Key(text.substr(text.rfind('.') + 1))) : nullptr;
    return property ? property->get().toFloat() : missing;
}

float DJModelParameters::minValue() const { return rangeEnd("minValue", 0.0f); }

float DJModelParameters::maxValue() const { return rangeEnd("maxValue", 1.0f); }

bool DJModelParameters::clipValue() const
{
    // An absent entry counts as true here, the reverse of the test for centerReset.
    const auto found = m_allParameters.find("clipValue");
    return found == m_allParameters.end() || found->second.toBool();
}

bool DJModelParameters::centerReset() const
{
    const auto found = m_allParameters.find("centerReset");
    return found != m_allParameters.end() && found->second.toBool();
}

float DJModelParameters::resetValue() const
{
    // An entry that isn't a number is treated like an absent one. The fallback gives 0 for a range
    // of -1 to 1, and 0.5 for 0 to 1.
    const auto found = m_allParameters.find("resetValue");
    if (found != m_allParameters.end() && found->second.isNumber()) return found->second.toFloat();
    return (maxValue() - std::fabs(minValue())) / 2.0f;
}

platform::Ref<platform::ValueTransformer> DJModelParameters::valueTransformer() const
{
    const auto found = m_allParameters.find("valueTransformer");
    // No entry, or one that isn't a string, is the normal case of no transformation and isn't
    // logged; an unknown name is.
    if (found == m_allParameters.end() || !found->second.isString()) return nullptr;
    auto transformer = platform::ValueTransformerRegistry::shared().lookup(found->second.asString());
    if (!transformer) platform::log("Warning: missing value transformer '%@'", found->second.asString());
    return transformer;
}

QB_REGISTER_CLASS(DJModelParameters);
