/*
 * Builds a skin's style sets from a table of image entries and serves them through key-value
 * lookup. loadTheme walks the table, turns each entry into a string, an image or a dictionary of
 * images by control state, and files the finished sets in _styles. storeColorSets adds sets made
 * from a palette. Names and icon come from the bundle's info dictionary, read on first use, so
 * they are available before any set is loaded.
 */
#include "Classes/iOS/kit/DJTTheme.h"

#include "Classes/iOS/kit/DJTThemeExtensions.h"
#include "Classes/iOS/kit/DJTThemeStyleTable.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Image.h"

const platform::ClassInfo& DJTTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTTheme>("DJTTheme", platform::Object::staticClassInfo())
                                 .readOnly(kName, &DJTTheme::name)
                                 .readOnly(kIconName, &DJTTheme::iconName)
                                 .property(kLoaded, &DJTTheme::isLoaded, &DJTTheme::setLoaded)
                                 .property(kAttributedName, platform::ValueKind::object, [](platform::Object& object) {
                                     return platform::Value(static_cast<DJTTheme&>(object).attributedName());
                                 });
    return info;
}

QB_REGISTER_CLASS(DJTTheme);

DJTTheme::DJTTheme(platform::Bundle bundle) : _bundle(std::move(bundle)) {}

platform::Value DJTTheme::info(const std::string& key) const
{
    // The dictionary is read once. A failed read is remembered as an empty dictionary, so later
    // calls answer none without trying the bundle again.
    if (!_info) {
        auto read = _bundle.infoDictionary();
        _info = read ? std::move(*read) : platform::ValueDictionary{};
    }
    const auto found = _info->find(key);
    return found == _info->end() ? platform::Value() : found->second;
}

std::string DJTTheme::name() const
{
    return info("DJTThemeName").toString();
}

platform::Ref<platform::AttributedString> DJTTheme::attributedName()
{
    if (_attributedName) return _attributedName;
    const platform::Value html = info("DJTThemeAttributedName");
    // Nothing is cached when the entry is missing or not a string, so the next call looks again.
    if (!html.isString()) return nullptr;
    _attributedName = platform::AttributedString::fromHTML(html.asString());
    return _attributedName;
}

std::string DJTTheme::iconName() const
{
    // The folder prefix keeps equal file names in different skins apart, since images are looked
    // up by this whole name.
    return platform::paths::lastComponent(_bundle.resourcePath()) + "/" + info("DJTThemeIconName").toString();
}

platform::Value DJTTheme::imageOf(const std::string& file, bool fourInch, bool resizable) const
{
    const std::string name = platform::paths::lastComponent(_bundle.resourcePath()) + "/" + file;
    platform::Ref<platform::Image> image = fourInch ? DJTThemeExtensions::deviceSpecificImageNamed(name) : platform::Image::named(name);
    if (!image) image = platform::make<platform::Image>();   // every key and state has a value
    // The outer 10 points on each side keep their size and the middle stretches: an image 24
    // points wide has 4 stretchable points across.
    if (resizable) image = image->resizableImageWithCapInsets({10.0, 10.0, 10.0, 10.0});
    return platform::Value(image);
}

void DJTTheme::loadTheme()
{
    using Table = DJTThemeStyleTable;
    for (const Table::Set& set : Table::baseSets()) {
        platform::ValueDictionary values;
        for (const Table::Entry& entry : set.entries) {
            const bool fourInch = entry.mark == Table::Mark::fourInch, resizable = entry.mark == Table::Mark::resizable;
            switch (entry.kind) {
            // The value is the string itself, not an image; no file is looked up for it.
            case Table::Kind::styleName: values[entry.key] = platform::Value(entry.file); break;
            case Table::Kind::image: values[entry.key] = imageOf(entry.file, fourInch, resizable); break;
            // Both kinds yield a dictionary by state. With sameFile each listed state gets the
            // same image, with perState the file name is worked out from the state.
            case Table::Kind::sameFile:
            case Table::Kind::perState: {
                platform::ValueDictionary states;
                for (const std::uint64_t state : entry.states) {
                    const std::string file = entry.kind == Table::Kind::sameFile
                                                 ? entry.file
                                                 : Table::fileForState(entry.file, state, entry.mark == Table::Mark::waveform);
                    // States are keyed by their decimal text, so state 5 is stored under "5", the
                    // same form the colour sets use.
                    states[std::to_string(state)] = imageOf(file, fourInch, resizable);
                }
                values[entry.key] = platform::Value(std::move(states));
                break;
            }
            }
        }
        storeSet(set.name, std::move(values));
    }
    // DJTThemeManager checks this flag to avoid loading a skin again when it is chosen a second
    // time.
    _loaded = true;
}

void DJTTheme::storeSet(const std::string& name, platform::ValueDictionary set)
{
    // The whole set is replaced, not merged: storing a set under a name already in use drops the
    // entries of the earlier one.
    _styles[name] = platform::Value(std::move(set));
}

platform::Value DJTTheme::valueForUndefinedKey(const platform::Key& key)
{
    // An unknown name answers none instead of raising the usual undefined-key error. Before
    // loadTheme has run no set is found, so views must read their sets after loading.
    const auto found = _styles.find(key.name());
    return found == _styles.end() ? platform::Value() : found->second;
}

// The state keys are control state bits: "0" normal, "1" highlighted, "4" selected, and "5"
// selected and highlighted together (4 + 1). Lookup by exact state is why "5" is given separately
// even where it repeats the colour of "4".
void DJTTheme::storeColorSets(const Palette& palette)
{
    using platform::Value;
    using platform::ValueDictionary;
    const Value white(platform::Color::whiteColor());
    storeSet("toolsBackgroundStyles", {{"backgroundColor", Value(palette.toolsBackground)}});
    storeSet("toolsTurntableToolBarBackgroundStyles", {{"backgroundColor", Value(palette.toolBarBackground)}});
    storeSet("toolsToolBarButtonStyles", {{"titleColor", Value(ValueDictionary{{"0", white},
                                                                               {"1", Value(platform::Color::white(1.0, 0.8))},
                                                                               {"4", Value(palette.toolBarTitleSelected)},
                                                                               {"5", Value(palette.toolBarTitleSelectedPressed)}})}});
    // Just the selected states have a colour here. A DJTStyledStateButton given this dictionary
    // keeps its own colour for the other basic states.
    storeSet("toolsLoopingAutoLoopButtonStyles",
             {{"backgroundColor", Value(ValueDictionary{{"4", Value(palette.autoLoopSelected)}, {"5", Value(palette.autoLoopSelectedPressed)}})}});
    storeSet("samplerSamplePackLabelStyles", {{"textColor", Value(palette.samplePackText)}});
    const Value radius(4.0);
    const Value active(palette.slipModeTitleActive);
    // Without shadow entries for "0" and "1", a DJTStyledStateButton shows no shadow in those
    // states. No opacity is given either, so in "4" and "5" the colour makes it fully opaque.
    storeSet("waveformSlipModeButtonStyles",
             {{"shadowColor", Value(ValueDictionary{{"4", Value(palette.slipModeShadow)}, {"5", Value(palette.slipModeShadow)}})},
              {"shadowRadius", Value(ValueDictionary{{"4", radius}, {"5", radius}})},
              {"titleColor", Value(ValueDictionary{{"0", Value(palette.slipModeTitle)}, {"1", active}, {"4", active}, {"5", active}})}});
}
