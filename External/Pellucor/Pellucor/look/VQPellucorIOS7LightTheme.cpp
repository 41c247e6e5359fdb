/*
 * Gives the light look its colours, placeholder pictures and style sets. For a source prefix,
 * setupCommonStyles() lets the base class and setupBarAndQueueStyles() work first, sets the
 * section header's colours and then aliases the full-screen search and store names to ordinary
 * ones, so those screens need no colours of their own. fixedStyleSet() answers unprefixed names,
 * nearly all from a table filled on the first request and shared by all instances.
 */
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"

#include "Pellucor/look/VQTLibraryAppearance.h"
#include "Pellucor/look/VQTThemeImages.h"

#include <map>
#include <string>

using platform::Color;
using platform::Font;
using platform::Image;
using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

const platform::ClassInfo& VQPellucorIOS7LightTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorIOS7LightTheme>("VQPellucorIOS7LightTheme", VQTTheme::staticClassInfo());
    return info;
}

// The dark theme repeats this colour and the next, along with the border and inset colours, for
// its light search and store sets; change them together.
Ref<Color> VQPellucorIOS7LightTheme::primaryTextColor() const { return Color::rgb(0.184, 0.196, 0.224); }
Ref<Color> VQPellucorIOS7LightTheme::secondaryTextColor() const { return Color::rgb(0.522, 0.522, 0.522); }
Ref<Color> VQPellucorIOS7LightTheme::disabledTextColor() const { return Color::white(2.0 / 3.0); }
Ref<Color> VQPellucorIOS7LightTheme::borderColor() const { return Color::rgb(0.859, 0.863, 0.875); }
Ref<Color> VQPellucorIOS7LightTheme::insetColor() const { return Color::white(0.945); }
Ref<Color> VQPellucorIOS7LightTheme::backgroundColor() const { return Color::white(1.0); }
// The .0 keeps the division in floating point and gives about 0.902; as integers 230 / 255 would
// be 0, and the colour black.
Ref<Color> VQPellucorIOS7LightTheme::alternateBackgroundColor() const { return Color::rgb(230 / 255.0, 230 / 255.0, 230 / 255.0); }
Ref<Color> VQPellucorIOS7LightTheme::activityIndicatorColor() const { return Color::white(0.302); }
Ref<Color> VQPellucorIOS7LightTheme::fullscreenActivityIndicatorColor() const { return Color::white(0.302); }
Ref<Color> VQPellucorIOS7LightTheme::popoverBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7LightTheme::viewBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7LightTheme::searchViewBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7LightTheme::itunesStoreViewBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7LightTheme::tableRowSpacerColor() const { return Color::rgb(0.859, 0.863, 0.875); }
Ref<Color> VQPellucorIOS7LightTheme::tableSectionHeaderBorderColor() const { return Color::white(0.749); }
Ref<Color> VQPellucorIOS7LightTheme::playerBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7LightTheme::fullScreenQueueBackgroundColor() const { return Color::rgb(0.949, 0.957, 0.969); }

Ref<Color> VQPellucorIOS7LightTheme::barBackgroundColor() const
{
    // Made on the first call and kept, so each later call, from any instance, returns this same
    // object.
    static const Ref<Color> color = Color::rgb(0.973, 0.973, 0.973);
    return color;
}

Ref<Image> VQPellucorIOS7LightTheme::placeholderArtworkSongImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-song-light"); }
Ref<Image> VQPellucorIOS7LightTheme::placeholderArtworkSongLargeImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-song-large-light"); }
Ref<Image> VQPellucorIOS7LightTheme::placeholderArtworkVideoImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-video-light"); }
Ref<Image> VQPellucorIOS7LightTheme::placeholderArtworkVideoLargeImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-video-large-light"); }

void VQPellucorIOS7LightTheme::applyTheme()
{
    // Hands over a dark grey, 0.302, so that the indicators can be seen on white.
    VQTLibraryAppearance::apply(activityIndicatorColor());
}

void VQPellucorIOS7LightTheme::setupCommonStyles(std::string_view prefix, const Ref<Color>& tint)
{
    VQTTheme::setupCommonStyles(prefix, tint);
    // No colour is passed as the fourth argument, where the dark theme gives its indicator colour.
    setupBarAndQueueStyles(prefix, tint, 0, nullptr, Color::rgb(0.808, 0.82, 0.835));
    // The section header's label in the secondary grey, as the dark look colours its own.
    setStyles(prefix, "TableSectionHeaderViewStyles",
              {{"backgroundColor", colorValue(backgroundColor())}, {"label.textColor", colorValue(Color::rgb(0.522, 0.522, 0.522))}});
    // The full-screen search and store look as the rest of the light theme.
    aliasStyles(prefix, "SearchFullScreenTableViewStyles", "TableViewStyles");
    aliasStyles(prefix, "SearchFullScreenTableCellViewStyles", "TableCellViewStyles");
    aliasStyles(prefix, "SearchFullScreenTableCellDetailsViewStyles", "TableCellDetailsViewStyles");
    aliasStyles(prefix, "SearchFullScreenTableHeaderViewStyles", "TableHeaderViewStyles");
    // Its target is the set made just above, grey label included.
    aliasStyles(prefix, "SearchFullScreenTableSectionHeaderViewStyles", "TableSectionHeaderViewStyles");
    aliasStyles(prefix, "SearchFullScreenNavigationBarStyles", "NavigationBarStyles");
    aliasStyles(prefix, "itunesStoreFullScreenTableCellViewStyles", "itunesStoreTableCellViewStyles");
    aliasStyles(prefix, "itunesStoreFullScreenTableSectionHeaderViewStyles", "itunesStoreTableSectionHeaderViewStyles");
    // The source switcher's bar and the search bar share one target, so a change to the navigation
    // bar's set shows in both.
    aliasStyles(prefix, "SourceSwitcherNavigationBarStyles", "NavigationBarStyles");
}

// The documents' set is asked of this instance at each call; other names come from the shared
// table, and an unknown one gives an empty Value.
Value VQPellucorIOS7LightTheme::fixedStyleSet(std::string_view name)
{
    // The documents' cells are this theme's own My Music cells (their marks, its tints).
    if (name == "documentsTableCellViewStyles") return Value(documentsCellStyles());
    // Made once for the process, from the theme that asks first.
    static std::map<std::string, Value, std::less<>> sets;
    // An empty map is the sign that the table is still to be filled; one request fills all of it.
    // The two tints and the queue's background are read from the getters at that moment and then
    // stay.
    if (sets.empty()) {
        // Dark and border have the numbers of primaryTextColor() and borderColor() but are written
        // out, so a change to the getters does not reach the table.
        const Value dark = colorValue(Color::rgb(0.184, 0.196, 0.224));
        const Value border = colorValue(Color::rgb(0.859, 0.863, 0.875));
        const Value quiet = colorValue(Color::rgb(0.541, 0.561, 0.6));
        const Value tint = colorValue(itunesTintColor());
        const Value white = colorValue(Color::white(1.0));
        sets["queueFullScreenTableViewStyles"] = ValueDictionary{{"backgroundColor", colorValue(fullScreenQueueBackgroundColor())},
                                                                 {"sectionIndexColor", tint},
                                                                 {"sectionIndexBackgroundColor", colorValue(Color::clearColor())},
                                                                 {"sectionIndexTrackingBackgroundColor", colorValue(Color::white(0.82))}};
        sets["albumsTableCellDetailsViewStyles"] = albumDetailsStyles(dark, white, dark);
        sets["tabBarStyles"] = ValueDictionary{{"barStyle", Value(0)}, {"borderColor", border}};
        // Key 0 takes the muted grey, while 4 and 5 take the same tint and so look alike.
        sets["tabBarItemButtonStyles"] = ValueDictionary{{"titleColor", ValueDictionary{{"0", quiet}, {"4", tint}, {"5", tint}}}};
        sets["navigationBarStyles"] = ValueDictionary{{"borderColor", border}, {"barStyle", Value(0)}, {"tintColor", tint}};
        sets["containerViewStyles"] = ValueDictionary{{"dividerColor", border}};
        sets["navigationTitleViewStyles"] = ValueDictionary{{"titleLabel.textColor", dark}, {"infoLabel.textColor", colorValue(Color::rgb(0.616, 0.635, 0.671))}};
        // The 0.945 is the inset colour's number. Dark is given twice, so the last two places get
        // one colour, where the dark theme mutes the last.
        sets["spotifyNowPlayingTableHeaderViewStyles"] = nowPlayingHeaderStyles(white, colorValue(Color::white(0.945)), dark, dark);
        sets["spotifyMatchPlaceholderViewStyles"] = ValueDictionary{{"label.textColor", quiet}};
        // The one set in this table coloured by spotifyTintColor(); the others given a tint use
        // itunesTintColor().
        sets["spotifySessionStatusPlaceholderViewStyles"] =
            ValueDictionary{{"label.textColor", quiet}, {"subLabel.textColor", quiet}, {"actionButton.tintColor", colorValue(spotifyTintColor())}};
    }
    const auto found = sets.find(name);
    return found == sets.end() ? Value() : found->second;
}
