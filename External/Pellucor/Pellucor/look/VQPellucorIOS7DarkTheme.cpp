/*
 * Gives the dark look its colours, placeholder pictures and named style sets. setupCommonStyles()
 * builds the sets for one source prefix and its tint, after those of the base class;
 * fixedStyleSet() answers names that carry no prefix, nearly all from a table filled once and
 * shared by the process. Full-screen search and the store are the exception: their sets put dark
 * texts on white inside an otherwise dark theme.
 */
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"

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

const platform::ClassInfo& VQPellucorIOS7DarkTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorIOS7DarkTheme>("VQPellucorIOS7DarkTheme", VQTTheme::staticClassInfo());
    return info;
}

// The three text greys fall from 1.0 through 0.576 to 0.3, nearer to the dark background the less
// a text matters.
Ref<Color> VQPellucorIOS7DarkTheme::primaryTextColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7DarkTheme::secondaryTextColor() const { return Color::white(0.576); }
Ref<Color> VQPellucorIOS7DarkTheme::disabledTextColor() const { return Color::white(0.3); }
Ref<Color> VQPellucorIOS7DarkTheme::borderColor() const { return Color::rgb(0.165, 0.173, 0.18); }
Ref<Color> VQPellucorIOS7DarkTheme::insetColor() const { return Color::rgb(0.165, 0.173, 0.18); }
Ref<Color> VQPellucorIOS7DarkTheme::backgroundColor() const { return Color::rgb(0.043, 0.047, 0.051); }
Ref<Color> VQPellucorIOS7DarkTheme::alternateBackgroundColor() const { return Color::rgb(0.2, 0.2, 0.2); }
Ref<Color> VQPellucorIOS7DarkTheme::activityIndicatorColor() const { return Color::whiteColor(); }
Ref<Color> VQPellucorIOS7DarkTheme::fullscreenActivityIndicatorColor() const { return Color::white(0.302); }
Ref<Color> VQPellucorIOS7DarkTheme::refreshControlColor() const { return Color::whiteColor(); }
// Popover, view and plain background share one colour, written out three times; they have to
// change together to stay one surface.
Ref<Color> VQPellucorIOS7DarkTheme::popoverBackgroundColor() const { return Color::rgb(0.043, 0.047, 0.051); }
Ref<Color> VQPellucorIOS7DarkTheme::viewBackgroundColor() const { return Color::rgb(0.043, 0.047, 0.051); }
// White, because the search and store sets below put dark texts on it.
Ref<Color> VQPellucorIOS7DarkTheme::searchViewBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7DarkTheme::itunesStoreViewBackgroundColor() const { return Color::white(1.0); }
Ref<Color> VQPellucorIOS7DarkTheme::tableRowSpacerColor() const { return Color::rgb(0.165, 0.173, 0.18); }
Ref<Color> VQPellucorIOS7DarkTheme::tableSectionHeaderBorderColor() const { return Color::white(0.749); }
Ref<Color> VQPellucorIOS7DarkTheme::playerBackgroundColor() const { return Color::rgb(0.18, 0.188, 0.2); }
Ref<Color> VQPellucorIOS7DarkTheme::fullScreenQueueBackgroundColor() const { return Color::rgb(0.161, 0.169, 0.18); }

Ref<Color> VQPellucorIOS7DarkTheme::barBackgroundColor() const
{
    // Built on the first call and handed out from then on, so later calls and other instances get
    // the same object.
    static const Ref<Color> color = Color::rgb(0.114, 0.122, 0.122);
    return color;
}

Ref<Image> VQPellucorIOS7DarkTheme::placeholderArtworkSongImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-song-dark"); }
Ref<Image> VQPellucorIOS7DarkTheme::placeholderArtworkSongLargeImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-song-large-dark"); }
Ref<Image> VQPellucorIOS7DarkTheme::placeholderArtworkVideoImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-video-dark"); }
Ref<Image> VQPellucorIOS7DarkTheme::placeholderArtworkVideoLargeImage() const { return VQTThemeImages::imageNamed("placeholder-artwork-video-large-dark"); }

void VQPellucorIOS7DarkTheme::applyTheme()
{
    VQTLibraryAppearance::apply(activityIndicatorColor());
}

void VQPellucorIOS7DarkTheme::setupCommonStyles(std::string_view prefix, const Ref<Color>& tint)
{
    VQTTheme::setupCommonStyles(prefix, tint);
    setupBarAndQueueStyles(prefix, tint, 1, activityIndicatorColor(), Color::rgb(0.271, 0.278, 0.302));
    // The label's 0.576 is the number of secondaryTextColor(), written out; a change to that
    // getter does not reach it.
    setStyles(prefix, "TableSectionHeaderViewStyles",
              {{"backgroundColor", colorValue(backgroundColor())}, {"label.textColor", colorValue(Color::white(0.576))}});

    // Full-screen search and the store stay light: dark texts on white.
    const Value white = colorValue(Color::white(1.0));
    const Value inkWhite = colorValue(Color::whiteColor());
    // Kept as a colour besides its Value, as contextMenuButtonStyles() takes the colour itself.
    // Ink, grey, pale line and light border have the same numbers as the light theme's primary
    // text, secondary text, inset and border colours, so the two themes have to be kept in step.
    const Ref<Color> inkColor = Color::rgb(0.184, 0.196, 0.224);
    const Value ink = colorValue(inkColor);
    const Value grey = colorValue(Color::rgb(0.522, 0.522, 0.522));
    const Value paleLine = colorValue(Color::white(0.945));
    const Value lightBorder = colorValue(Color::rgb(0.859, 0.863, 0.875));
    const Value tintValue = colorValue(tint);
    // The refresh control takes the full-screen indicator's grey of 0.302: the white of
    // refreshControlColor() could not be seen on this background.
    setStyles(prefix, "SearchFullScreenTableViewStyles",
              {{"backgroundColor", white},
               {"sectionIndexColor", tintValue},
               {"sectionIndexBackgroundColor", colorValue(Color::clearColor())},
               {"sectionIndexTrackingBackgroundColor", colorValue(Color::white(0.82))},
               {"refreshControl.tintColor", colorValue(fullscreenActivityIndicatorColor())},
               {"indicatorStyle", Value(0)}});
    // The indicator and the menu button get dark colours for the same reason: the theme's usual
    // white indicator would vanish on a white cell.
    setStyles(prefix, "SearchFullScreenTableCellViewStyles",
              {{"backgroundFillColor", white},
               {"spacerColor", paleLine},
               {"selectedBackgroundView.backgroundColor", tintValue},
               {"playedIndicatorColor", tintValue},
               {"activityIndicator.color", colorValue(Color::white(0.302))},
               {"contextMenuButton.styles", contextMenuButtonStyles(inkColor)}});
    const Value system17 = Value(Font::systemFont(17));
    const Value system14 = Value(Font::systemFont(14));
    // The queue and history marks are coloured with the prefix's tint and so follow their source,
    // while the texts have the same ink for every prefix.
    setStyles(prefix, "SearchFullScreenTableCellDetailsViewStyles",
              {{"titleColor", ink},
               {"artistColor", ink},
               {"artistFullScreenColor", ink},
               {"bpmColor", ink},
               {"bpmFullScreenColor", ink},
               {"durationColor", ink},
               {"highlightedColor", inkWhite},
               {"backgroundFillColor", white},
               {"disabledColor", colorValue(disabledTextColor())},
               {"inQueueImage", tintedImageValue("status-queued", tint)},
               {"inHistoryImage", tintedImageValue("status-played", tint)},
               {"titleFont", Value(Font::boldSystemFont(17))},
               {"artistFont", system17},
               {"artistFullScreenFont", system17},
               {"bpmFont", system14},
               {"bpmFullScreenFont", system14},
               {"durationFont", system14},
               {"keyFont", system14},
               {"explicitContentImage", imageValue(VQTThemeImages::imageNamed("icon-explicit"))},
               {"explicitContentCompactImage", imageValue(VQTThemeImages::imageNamed("icon-explicit-compact"))}});
    setStyles(prefix, "SearchFullScreenTableHeaderViewStyles",
              {{"themeableBackgroundColor", white}, {"borderColor", paleLine}, {"themeableTextColor", ink}, {"tintColor", tintValue}});
    setStyles(prefix, "SearchFullScreenTableSectionHeaderViewStyles", {{"backgroundColor", white}, {"label.textColor", grey}});
    // One set for the search bar and the source switcher's bar. Its bar style is 0, where the
    // theme's own tab and navigation bars below have 1.
    const ValueDictionary lightBar{{"borderColor", lightBorder}, {"barStyle", Value(0)}, {"tintColor", tintValue}};
    setStyles(prefix, "SearchFullScreenNavigationBarStyles", lightBar);
    // fixedStyleSet() has a set of the same name with the same colours but no selection tint, so a
    // new colour has to be entered in both.
    setStyles(prefix, "itunesStoreFullScreenTableCellViewStyles",
              {{"backgroundFillColor", white},
               {"selectedBackgroundView.backgroundColor", tintValue},
               {"playerBackgroundFillColor", white},
               {"spacerColor", paleLine},
               {"titleColor", ink},
               {"artistColor", ink}});
    setStyles(prefix, "itunesStoreFullScreenTableSectionHeaderViewStyles", {{"backgroundColor", white}, {"titleLabel.textColor", grey}});
    setStyles(prefix, "SourceSwitcherNavigationBarStyles", lightBar);
}

// Names are looked up whole, and one that the table does not know gives an empty Value. The
// documents' set is asked of this instance each time and stays out of the shared table.
Value VQPellucorIOS7DarkTheme::fixedStyleSet(std::string_view name)
{
    // The documents' cells are this theme's own My Music cells (their marks, its tints).
    if (name == "documentsTableCellViewStyles") return Value(documentsCellStyles());
    // Made once for the process, from the theme that asks first.
    static std::map<std::string, Value, std::less<>> sets;
    // An empty map means that nothing has been made yet; the first other name fills the whole
    // table in one go. Colours taken from getters, such as the queue's background and
    // itunesTintColor(), are fixed at that moment, and later instances get the same values.
    if (sets.empty()) {
        const Value white = colorValue(Color::white(1.0));
        const Ref<Color> inkColor = Color::rgb(0.184, 0.196, 0.224);
    const Value ink = colorValue(inkColor);
        // Night and border repeat the numbers of backgroundColor() and borderColor(), so a change
        // to those getters has to be made here too.
        const Value night = colorValue(Color::rgb(0.043, 0.047, 0.051));
        const Value border = colorValue(Color::rgb(0.165, 0.173, 0.18));
        const Value quiet = colorValue(Color::rgb(0.541, 0.561, 0.6));
        // No prefix is at hand here to bring a tint of its own, so the tinted sets of this table
        // use itunesTintColor().
        const Value tint = colorValue(itunesTintColor());
        sets["queueFullScreenTableViewStyles"] = ValueDictionary{{"backgroundColor", colorValue(fullScreenQueueBackgroundColor())},
                                                                 {"sectionIndexColor", tint},
                                                                 {"sectionIndexBackgroundColor", colorValue(Color::clearColor())},
                                                                 {"sectionIndexTrackingBackgroundColor", colorValue(Color::white(0.82))}};
        sets["albumsTableCellDetailsViewStyles"] = albumDetailsStyles(white, night, white);
        sets["tabBarStyles"] = ValueDictionary{{"barStyle", Value(1)}, {"borderColor", border}};
        // The inner dictionary is keyed by numbers written as text: 0 has white, and 4 and 5 share
        // the tint, so the title does not change between those two.
        sets["tabBarItemButtonStyles"] = ValueDictionary{{"titleColor", ValueDictionary{{"0", colorValue(Color::whiteColor())}, {"4", tint}, {"5", tint}}}};
        sets["navigationBarStyles"] = ValueDictionary{{"borderColor", border}, {"barStyle", Value(1)}, {"tintColor", tint}};
        sets["containerViewStyles"] = ValueDictionary{{"dividerColor", border}};
        sets["navigationTitleViewStyles"] = ValueDictionary{{"titleLabel.textColor", white}, {"infoLabel.textColor", colorValue(Color::rgb(0.616, 0.635, 0.671))}};
        sets["spotifyNowPlayingTableHeaderViewStyles"] = nowPlayingHeaderStyles(night, border, white, quiet);
        sets["spotifyMatchPlaceholderViewStyles"] = ValueDictionary{{"label.textColor", quiet}};
        sets["spotifySessionStatusPlaceholderViewStyles"] =
            ValueDictionary{{"label.textColor", quiet}, {"subLabel.textColor", quiet}, {"actionButton.tintColor", tint}};
        // These two sets stay light, as setupCommonStyles() keeps its own of the same names. The
        // light theme's table has no entries for them.
        sets["itunesStoreFullScreenTableCellViewStyles"] = ValueDictionary{{"backgroundFillColor", white},
                                                                           {"playerBackgroundFillColor", white},
                                                                           {"spacerColor", colorValue(Color::white(0.945))},
                                                                           {"titleColor", ink},
                                                                           {"artistColor", ink}};
        sets["itunesStoreFullScreenTableSectionHeaderViewStyles"] =
            ValueDictionary{{"backgroundColor", white}, {"titleLabel.textColor", colorValue(Color::rgb(0.522, 0.522, 0.522))}};
    }
    // The map's std::less<> lets it be searched by string_view, without making a std::string for
    // each lookup.
    const auto found = sets.find(name);
    return found == sets.end() ? Value() : found->second;
}
