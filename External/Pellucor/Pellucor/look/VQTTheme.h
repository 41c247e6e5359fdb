#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <string>
#include <string_view>

/// The library's look: a table of style sets by name, plus the colours, fonts and placeholder
/// artwork that the screens ask for directly. A style set is a dictionary from a key or dotted
/// key path of a view ("backgroundColor", "label.textColor") to the value to put there: a
/// colour, font, image, number, text, a dictionary keyed by control state (decimal text of the
/// state bits), a whole set for a subview ("contextMenuButton.styles"), or null for nil.
/// Names are a source prefix ("itunes", "spotify", "videos", "history") and a suffix
/// ("TableViewStyles"), or a fixed name ("defaultLabelStyles").
///
/// The base gives no colours or artwork; the light and dark themes do, and only they are
/// used. The sets are built once, on the first lookup, from the values the getters give then;
/// a theme never changes afterwards: another look is another theme. Main thread.
class VQTTheme : public platform::Object {
    QB_OBJECT(VQTTheme)
public:
    /// The four prefixes of the library's sources, in the order their sets are built.
    static constexpr std::string_view kSourcePrefixes[] = {"itunes", "spotify", "videos", "history"};

    /// Every style set by name, built on first use.
    const platform::ValueDictionary& styles();
    /// The set of `name`, or none: a set that a theme answers by a getter of its own first,
    /// then the built table.
    platform::Value styleSetNamed(std::string_view name);
    /// A lookup by name never fails: a key that names no property answers the style set of
    /// that name, or none.
    platform::Value valueForUndefinedKey(const platform::Key& key) override;

    /// Called each time the theme becomes the current one.
    virtual void applyTheme() {}

    virtual platform::Ref<platform::Color> primaryTextColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> secondaryTextColor() const { return nullptr; }
    /// No theme has one.
    virtual platform::Ref<platform::Color> highlightedTextColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> disabledTextColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> borderColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> insetColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> backgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> alternateBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> activityIndicatorColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> fullscreenActivityIndicatorColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> refreshControlColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> popoverBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> viewBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> searchViewBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> itunesStoreViewBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> tableRowSpacerColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> tableSectionHeaderBorderColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> playerBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> fullScreenQueueBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> barBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Image> placeholderArtworkSongImage() const { return nullptr; }
    virtual platform::Ref<platform::Image> placeholderArtworkSongLargeImage() const { return nullptr; }
    virtual platform::Ref<platform::Image> placeholderArtworkVideoImage() const { return nullptr; }
    virtual platform::Ref<platform::Image> placeholderArtworkVideoLargeImage() const { return nullptr; }
    /// The scroll indicators' style: 0 the platform's default, 2 white.
    virtual std::int64_t scrollViewIndicatorStyle() const { return 0; }

    /// The tints, each one object for the process (0, 122, 255; 128 grey; and the sources').
    virtual platform::Ref<platform::Color> blueTintColor() const;
    virtual platform::Ref<platform::Color> inactiveTintColor() const;
    virtual platform::Ref<platform::Color> itunesTintColor() const;
    virtual platform::Ref<platform::Color> spotifyTintColor() const;
    virtual platform::Ref<platform::Color> videosTintColor() const;
    virtual platform::Ref<platform::Color> historyTintColor() const;
    /// The tint of a source prefix; the My Music tint for any other.
    platform::Ref<platform::Color> tintColorForPrefix(std::string_view prefix) const;

    /// A plain button with `title`, the system font of 17 points, fitted to its content and
    /// 16 points wider.
    platform::Ref<platform::Button> buttonWithTitle(const std::string& title) const;
    /// A bar's layout button: the list picture for layout 0, the grid's for 1, drawn in `tint`,
    /// tagged with the layout and fitted to its picture, 12 points wider in a regular width (5
    /// otherwise) with the widening on its right; spoken "List layout" or "Collection layout".
    platform::Ref<platform::Button> contentLayoutButton(std::int64_t layout, bool regularWidth, const platform::Ref<platform::Color>& tint) const;
    /// The bar's preview-mode button: the headphones, filled while the preview mode is on,
    /// 25 points wider in a regular width (5 otherwise); spoken "Preview mode".
    platform::Ref<platform::Button> previewModeButton(bool regularWidth) const;
    /// The bar's source switch: the picture of source `tag` (1 My Music, 2 the streaming
    /// service, 3 Videos, 4 History; My Music's for any other), 8 points wider; spoken
    /// "Choose Library".
    platform::Ref<platform::Button> sourceButton(std::int64_t tag) const;
    /// The bar's display-mode switch: the corners pointing out, or in while `fullScreen`, 8
    /// points wider; spoken "Full Screen" or "Exit Full Screen".
    platform::Ref<platform::Button> displayModeButton(bool fullScreen) const;
    /// The bar's search: a magnifier, 5 points wider, spoken "Search"; its press is the caller's.
    platform::Ref<platform::Button> searchButton() const;
    /// The bar's switch between the light and the dark look, 8 points wider; spoken "Theme".
    platform::Ref<platform::Button> themeButton() const;
    /// The library's text font of `size` points.
    platform::Ref<platform::Font> defaultFontWithSize(double size) const;

protected:
    /// Builds the shared sets of one source prefix with its tint; a theme that adds sets calls
    /// this first.
    virtual void setupCommonStyles(std::string_view prefix, const platform::Ref<platform::Color>& tint);
    /// A set answered by name without the table (a theme's fixed sets); none in the base.
    virtual platform::Value fixedStyleSet(std::string_view name) { return {}; }
    /// The sets of the light and dark looks alike, for one prefix: navigation bars of
    /// `barStyle` (0 light, 1 dark), section headers, collection views (their refresh control
    /// in `refreshTint`, null for none), the full-screen queue's cells with `queueSpacer` and
    /// the split navigation's bar.
    void setupBarAndQueueStyles(std::string_view prefix, const platform::Ref<platform::Color>& tint, std::int64_t barStyle,
                                const platform::Ref<platform::Color>& refreshTint, const platform::Ref<platform::Color>& queueSpacer);
    /// Stores the set already stored under `suffix` of the prefix under `alias` too (two names,
    /// one set).
    void aliasStyles(std::string_view prefix, std::string_view alias, std::string_view suffix);
    /// The albums list's details: titles and values in `text` on `background`, artists grey.
    platform::ValueDictionary albumDetailsStyles(const platform::Value& text, const platform::Value& background,
                                                 const platform::Value& values) const;
    /// The header over the Match list: the track now playing, its tempo, key and count.
    platform::ValueDictionary nowPlayingHeaderStyles(const platform::Value& background, const platform::Value& border,
                                                     const platform::Value& text, const platform::Value& details) const;
    /// The documents list's cells: My Music's cells with a file-size label in the My Music tint.
    platform::ValueDictionary documentsCellStyles();
    /// Stores `set` under prefix and suffix, replacing what was there.
    void setStyles(std::string_view prefix, std::string_view suffix, platform::ValueDictionary set);
    /// The stored set of prefix and suffix (an empty set when there is none).
    platform::Value storedStyles(std::string_view prefix, std::string_view suffix) const;

    /// A colour as a set's value: null when there is none.
    static platform::Value colorValue(const platform::Ref<platform::Color>& color);
    /// An image as a set's value: null when there is none.
    static platform::Value imageValue(const platform::Ref<platform::Image>& image);
    /// The framework's image of `name` recoloured with `tint`, as a set's value.
    static platform::Value tintedImageValue(std::string_view name, const platform::Ref<platform::Color>& tint);
    /// A text of the framework's strings, the empty text when it has none.
    static platform::Value localizedValue(std::string_view key);
    /// A row's context-menu button set: the framework's context mark recoloured with `ink`.
    static platform::Value contextMenuButtonStyles(const platform::Ref<platform::Color>& ink);

private:
    void loadTheme();

    platform::ValueDictionary _styles;
    bool _loaded = false;
};
