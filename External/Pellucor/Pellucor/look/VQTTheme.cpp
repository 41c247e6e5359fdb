/*
 * Builds and answers the library's style sets, and makes the tints and bar buttons that screens
 * ask for directly. A lookup tries a theme's fixed set first, then the table, which loadTheme
 * fills on first need: one setupCommonStyles pass per source prefix with that source's tint, then
 * the sets with fixed names. The build reads the virtual colour and artwork getters, so a theme's
 * overrides must be ready before the first lookup. Order counts for themes that add sets, since
 * aliasStyles and documentsCellStyles copy what is stored at that moment.
 */
#include "Pellucor/look/VQTTheme.h"

#include "Pellucor/look/VQTImageExtensions.h"
#include "Pellucor/look/VQTThemeImages.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/EdgeInsets.h"

#include <string>

using platform::Color;
using platform::Font;
using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

const platform::ClassInfo& VQTTheme::staticClassInfo()
{
    // No properties are described here, so a key such as "itunesTableViewStyles" ends up in
    // valueForUndefinedKey.
    static const auto info = platform::ClassInfo::describe<VQTTheme>("VQTTheme", Object::staticClassInfo());
    return info;
}

namespace {

/// A tint of the process: made on first use, the same object afterwards.
const Ref<Color>& sharedTint(int red, int green, int blue)
{
    // The key packs the three components into one number: 0, 122, 255 gives 31487. Each component
    // must stay within 0 to 255, or two colours could share a key. Map entries do not move when
    // others are added, so the returned reference stays good.
    static std::map<int, Ref<Color>> tints;
    auto& tint = tints[(red << 16) | (green << 8) | blue];
    if (!tint) tint = Color::rgb(red / 255.0, green / 255.0, blue / 255.0);
    return tint;
}

/// A per-state dictionary of a button's set.
ValueDictionary byState(std::initializer_list<std::pair<std::uint64_t, Value>> entries)
{
    ValueDictionary states;
    // The state bits become decimal text: 0x10000 is stored under "65536". If a state is listed
    // twice, the later entry wins.
    for (const auto& [state, value] : entries) states[std::to_string(state)] = value;
    return states;
}

// An extra state bit for the sort button's sets, combined by OR with the highlighted bit for a
// press while active.
constexpr std::uint64_t kStateActive = 0x10000;
/// How much wider than their pictures the bar's source, display-mode and theme buttons are.
constexpr double kBarPictureWidening = 8.0;

}  // namespace

Ref<Color> VQTTheme::blueTintColor() const { return sharedTint(0, 122, 255); }
Ref<Color> VQTTheme::inactiveTintColor() const { return sharedTint(128, 128, 128); }
Ref<Color> VQTTheme::itunesTintColor() const { return sharedTint(252, 49, 89); }
Ref<Color> VQTTheme::spotifyTintColor() const { return sharedTint(30, 215, 96); }
Ref<Color> VQTTheme::videosTintColor() const { return sharedTint(58, 155, 252); }
Ref<Color> VQTTheme::historyTintColor() const { return sharedTint(255, 149, 0); }

Ref<Color> VQTTheme::tintColorForPrefix(std::string_view prefix) const
{
    if (prefix == "spotify") return spotifyTintColor();
    if (prefix == "videos") return videosTintColor();
    if (prefix == "history") return historyTintColor();
    // "itunes" has no test of its own: it lands here together with unknown prefixes.
    return itunesTintColor();
}

Ref<platform::Button> VQTTheme::buttonWithTitle(const std::string& title) const
{
    auto button = platform::make<platform::Button>();
    button->setTitle(title, platform::ControlState::normal);
    button->setTitleColor(blueTintColor(), platform::ControlState::normal);
    // The font has to be set before sizeToFit, which measures the title with it. The extra width
    // comes after, since fitting would overwrite it: a fitted width of 60 ends as 76.
    button->titleLabel()->setFont(Font::systemFont(17));
    button->sizeToFit();
    platform::Rect frame = button->frame();
    frame.width += 16;
    button->setFrame(frame);
    return button;
}

namespace {

/// A button showing the framework's picture `name` as a template in `tint`, fitted to it and
/// `widening` points wider, the widening on its right when `widenRight`.
Ref<platform::Button> pictureButton(std::string_view name, const Ref<Color>& tint, double widening, bool widenRight, std::string label)
{
    auto button = platform::make<platform::Button>();
    // The tint is dereferenced, so it must not be null; contentLayoutButton puts the blue tint in
    // place of a missing one. The highlighted picture is a light grey whatever the tint.
    button->setImage(VQTThemeImages::templateImageNamed(name, *tint), platform::ControlState::normal);
    button->setImage(VQTThemeImages::templateImageNamed(name, *Color::white(0.6)), platform::ControlState::highlighted);
    button->setAccessibilityLabel(std::move(label));
    button->sizeToFit();
    platform::Rect frame = button->frame();
    frame.width += widening;
    button->setFrame(frame);
    // The right inset equals the added width, so the picture keeps to the left part and the extra
    // room lies on its right.
    if (widenRight) button->setImageEdgeInsets({0.0, 0.0, 0.0, widening});
    return button;
}

}  // namespace

Ref<platform::Button> VQTTheme::contentLayoutButton(std::int64_t layout, bool regularWidth, const Ref<Color>& tint) const
{
    // Every layout but 1 counts as the list, so a value of 5 gives the list picture and tag 0, not
    // 5.
    const bool grid = layout == 1;
    auto button = pictureButton(grid ? "icon-toggle-collection" : "icon-toggle-table", tint ? tint : blueTintColor(), regularWidth ? 12.0 : 5.0,
                                regularWidth, platform::LocalizedStrings::main().localizedString(grid ? "Collection layout" : "List layout"));
    button->setTag(grid ? 1 : 0);
    return button;
}

Ref<platform::Button> VQTTheme::previewModeButton(bool regularWidth) const
{
    // The setting is read once, while the button is made. A button already on a bar does not
    // follow a later change; it takes a new one to show it.
    const bool on = platform::Defaults::standard().boolForKey("VQMediaPreviewModeEnabled");
    return pictureButton(on ? "precue-active" : "precue", blueTintColor(), regularWidth ? 25.0 : 5.0, false, platform::LocalizedStrings::main().localizedString("Preview mode"));
}

Ref<platform::Button> VQTTheme::sourceButton(std::int64_t tag) const
{
    static constexpr std::string_view kPictures[] = {"nav-source-itunes", "nav-source-spotify", "nav-source-videos", "nav-source-history"};
    // Tags start at 1 and the array at 0: tag 3 reads kPictures[2], the videos picture. The range
    // test comes before the indexing, so 0, negative tags and 5 or more take the first picture.
    const std::string_view picture = tag >= 1 && tag <= 4 ? kPictures[tag - 1] : kPictures[0];
    return pictureButton(picture, blueTintColor(), kBarPictureWidening, false, platform::LocalizedStrings::main().localizedString("Choose Library"));
}

Ref<platform::Button> VQTTheme::displayModeButton(bool fullScreen) const
{
    return pictureButton(fullScreen ? "nav-exit-fullscreen" : "nav-fullscreen", blueTintColor(), kBarPictureWidening, false,
                         platform::LocalizedStrings::main().localizedString(fullScreen ? "Exit Full Screen" : "Full Screen"));
}

Ref<platform::Button> VQTTheme::searchButton() const
{
    return pictureButton("search", blueTintColor(), 5.0, false, platform::LocalizedStrings::main().localizedString("Search"));
}

Ref<platform::Button> VQTTheme::themeButton() const
{
    return pictureButton("nav-theme", blueTintColor(), kBarPictureWidening, false, platform::LocalizedStrings::main().localizedString("Theme"));
}

Ref<Font> VQTTheme::defaultFontWithSize(double size) const
{
    return Font::systemFont(size);
}

const ValueDictionary& VQTTheme::styles()
{
    // The returned reference is to the theme's own table, so it lives no longer than the theme.
    if (!_loaded) loadTheme();
    return _styles;
}

Value VQTTheme::styleSetNamed(std::string_view name)
{
    // A fixed set hides a table entry of the same name and is answered without building the table.
    // None or null from fixedStyleSet both mean that the table decides.
    if (Value fixed = fixedStyleSet(name); !fixed.isNoneOrNull()) return fixed;
    const auto& table = styles();
    const auto found = table.find(name);
    return found == table.end() ? Value() : found->second;
}

Value VQTTheme::valueForUndefinedKey(const platform::Key& key)
{
    return styleSetNamed(key.name());
}

void VQTTheme::loadTheme()
{
    // Set before the build, not after it: documentsCellStyles calls styles(), and when a theme
    // uses it while its sets are being built, this flag makes the call return the partly filled
    // table instead of starting loadTheme again without end.
    _loaded = true;
    // setupCommonStyles is virtual, so a theme's own sets for a prefix are stored in the same
    // pass. The fixed names below come after all four passes and replace any set stored under the
    // same name.
    for (const std::string_view prefix : kSourcePrefixes) setupCommonStyles(prefix, tintColorForPrefix(prefix));

    const Value white = colorValue(Color::whiteColor());
    const Value black = colorValue(Color::blackColor());
    // White here and in the preview sets does not come from the theme's getters, so these grounds
    // stay white in a dark theme too.
    _styles["itunesStoreTableViewStyles"] = ValueDictionary{{"backgroundColor", white}};
    ValueDictionary searchPlaceholder{{"label.textColor", colorValue(inactiveTintColor())},
                                      {"subLabel.textColor", colorValue(inactiveTintColor())},
                                      {"label.text", localizedValue("SearchNoResultsPlaceholder")},
                                      {"image", Value::null()}};
    _styles["searchPlaceholderViewStyles"] = std::move(searchPlaceholder);
    _styles["previewCellViewStyles"] = ValueDictionary{{"backgroundFillColor", white}, {"spacerColor", colorValue(Color::white(0.945))}};
    // Text is fixed to black to match the fixed white ground; only the placeholder artwork is the
    // theme's. Taking the theme's text colour here could make light text on white.
    _styles["previewCellDetailsViewStyles"] = ValueDictionary{
        {"titleColor", black},
        {"backgroundFillColor", white},
        {"artistColor", black},
        {"bpmColor", black},
        {"durationColor", black},
        {"keyColor", black},
        {"titleFont", Value(Font::boldSystemFont(17))},
        {"artistFont", Value(Font::systemFont(17))},
        {"artistFullScreenFont", Value(Font::systemFont(17))},
        {"bpmFont", Value(Font::systemFont(14))},
        {"bpmFullScreenFont", Value(Font::systemFont(14))},
        {"durationFont", Value(Font::systemFont(14))},
        {"keyFont", Value(Font::systemFont(14))},
        {"placeholderArtworkImage", imageValue(placeholderArtworkSongImage())},
    };
    _styles["defaultLabelStyles"] = ValueDictionary{{"textColor", colorValue(primaryTextColor())}};
}

void VQTTheme::setupCommonStyles(std::string_view prefix, const Ref<Color>& tint)
{
    // These values are made once per prefix and shared by the sets below. A getter that returns no
    // colour gives null entries here, not missing ones.
    const Value tintValue = colorValue(tint);
    const Value clear = colorValue(Color::clearColor());
    const Value white = colorValue(Color::whiteColor());
    const Value primary = colorValue(primaryTextColor());
    const Value background = colorValue(backgroundColor());
    const Value inset = colorValue(insetColor());
    const Value bold17 = Value(Font::boldSystemFont(17));
    const Value system17 = Value(Font::systemFont(17));
    const Value system14 = Value(Font::systemFont(14));
    // The rows' context mark in the theme's text colour, so that it shows on dark grounds too.
    const Value contextButton = contextMenuButtonStyles(primaryTextColor());

    setStyles(prefix, "TableViewStyles",
              {{"backgroundColor", background},
               {"sectionIndexColor", tintValue},
               {"sectionIndexBackgroundColor", clear},
               {"sectionIndexTrackingBackgroundColor", colorValue(alternateBackgroundColor())},
               {"refreshControl.tintColor", colorValue(refreshControlColor())},
               {"indicatorStyle", Value(scrollViewIndicatorStyle())}});
    setStyles(prefix, "TableHeaderViewStyles",
              {{"backgroundColor", background}, {"borderColor", inset}, {"themeableTextColor", primary}});
    // The last entry nests a whole set for the row's button. The same value is stored as a set of
    // its own for collection cells further down.
    setStyles(prefix, "TableCellViewStyles",
              {{"backgroundFillColor", background},
               {"spacerColor", inset},
               {"selectedBackgroundView.backgroundColor", tintValue},
               {"playedIndicatorColor", tintValue},
               {"activityIndicator.tintColor", colorValue(activityIndicatorColor())},
               {"contextMenuButton.styles", contextButton}});

    // The details views' sets share most entries; each holds its own tinted status marks.
    enum Column { table, video, player, queue, collection };
    // Starts from the entries common to all five columns and adds the rest by column. The queue,
    // for example, gets no keyHighlightColor, but does get the white highlightedColor, the
    // full-screen queue's ground, the song artwork and the explicit marks.
    const auto details = [&](Column column) {
        ValueDictionary set{
            {"titleColor", primary},
            {"artistColor", primary},
            {"artistFullScreenColor", primary},
            {"bpmColor", primary},
            {"bpmFullScreenColor", primary},
            {"durationColor", primary},
            {"keyColor", primary},
            {"disabledColor", colorValue(disabledTextColor())},
            {"inQueueImage", tintedImageValue("status-queued", tint)},
            {"inHistoryImage", tintedImageValue("status-played", tint)},
            {"titleFont", bold17},
            {"artistFont", system17},
            {"artistFullScreenFont", system17},
            {"bpmFont", system14},
            {"bpmFullScreenFont", system14},
            {"durationFont", system14},
            {"keyFont", system14},
        };
        if (column != queue) set["keyHighlightColor"] = tintValue;
        // Collection details have neither a highlighted colour nor, as no test below names them, a
        // ground of their own.
        if (column != collection) set["highlightedColor"] = white;
        if (column == table || column == video) set["backgroundFillColor"] = background;
        if (column == player) set["backgroundFillColor"] = colorValue(alternateBackgroundColor());
        if (column == queue) set["backgroundFillColor"] = colorValue(fullScreenQueueBackgroundColor());
        if (column == table) {
            set["subtitleColor"] = primary;
            set["subtitleFont"] = system17;
        }
        // Player and collection details get no placeholder here. For collections it is in the
        // cell's set instead, as "placeholderImage" and in the large size.
        if (column == table || column == queue) set["placeholderArtworkImage"] = imageValue(placeholderArtworkSongImage());
        if (column == video) set["placeholderArtworkImage"] = imageValue(placeholderArtworkVideoImage());
        // The player's details are the only ones without the explicit marks.
        if (column != player) {
            set["explicitContentImage"] = imageValue(VQTThemeImages::imageNamed("icon-explicit"));
            set["explicitContentCompactImage"] = imageValue(VQTThemeImages::imageNamed("icon-explicit-compact"));
        }
        return set;
    };
    setStyles(prefix, "TableCellDetailsViewStyles", details(table));
    setStyles(prefix, "TableCellDetailsViewVideoStyles", details(video));
    setStyles(prefix, "TableCellPlayerDetailsViewStyles", details(player));
    setStyles(prefix, "QueueFullScreenTableCellDetailsViewStyles", details(queue));

    const Value alternate = colorValue(alternateBackgroundColor());
    // The song and video sets differ only in their placeholder artwork, so a change to the shared
    // entries belongs in both.
    setStyles(prefix, "CollectionCellViewStyles",
              {{"playedIndicatorColor", tintValue},
               {"imageView.backgroundColor", alternate},
               {"placeholderImage", imageValue(placeholderArtworkSongLargeImage())}});
    setStyles(prefix, "CollectionCellViewVideoStyles",
              {{"playedIndicatorColor", tintValue},
               {"imageView.backgroundColor", alternate},
               {"placeholderImage", imageValue(placeholderArtworkVideoLargeImage())}});
    setStyles(prefix, "CollectionCellDetailsViewStyles", details(collection));
    // setStyles takes a dictionary, so the wrapped value is opened first.
    setStyles(prefix, "CollectionCellContextMenuButtonStyles", contextButton.asDictionary());

    const auto templateImage = [](std::string_view name) { return imageValue(VQTThemeImages::imageNamed(name)); };
    setStyles(prefix, "QueueButtonStyles",
              {{"image", byState({{platform::ControlState::normal, templateImage("queue")},
                                  {platform::ControlState::selected, templateImage("queue-active")}})}});
    // The picture's name ends in the prefix, as in "empty-queue-spotify", so a new prefix needs a
    // picture of its own; without one the entry is null.
    setStyles(prefix, "QueuePlaceholderViewStyles",
              {{"image", imageValue(VQTThemeImages::imageNamed("empty-queue-" + std::string(prefix)))},
               {"label.textColor", colorValue(Color::rgb(0.541, 0.561, 0.6))}});

    // Recolours the mark with the tint and makes it stretchable: 2 points at top and bottom and 4
    // at each side keep their size while the middle grows with the button. The picture is tested
    // because it is dereferenced next; the tint is not tested, so it must be a real colour
    // whenever the picture exists.
    const auto activeBackground = [&] {
        const auto mark = VQTThemeImages::imageNamed("button-active");
        if (!mark) return Value::null();
        return Value(tintedImageWithColor(*mark, *tint)->resizableImageWithCapInsets({2, 4, 2, 4}));
    };
    // Each key is a whole combination of state bits, so active with highlighted is listed beside
    // active alone. Both give a white title on the tinted mark; the states without the active bit
    // give a tinted title and no background entry.
    setStyles(prefix, "SortButtonStyles",
              {{"backgroundImage", byState({{kStateActive, activeBackground()},
                                            {kStateActive | platform::ControlState::highlighted, activeBackground()}})},
               {"titleColor", byState({{platform::ControlState::normal, tintValue},
                                       {platform::ControlState::highlighted, tintValue},
                                       {kStateActive, white},
                                       {kStateActive | platform::ControlState::highlighted, white}})},
               {"tintColor", tintValue},
               {"titleFont", system17}});

    const Value inactive = colorValue(inactiveTintColor());
    // An empty text key or picture name leaves the entry out of the set altogether, unlike
    // searchPlaceholderViewStyles, which holds an explicit null for its image.
    const auto placeholder = [&](std::string_view textKey, std::string_view image) {
        ValueDictionary set{{"label.textColor", inactive}, {"subLabel.textColor", inactive}};
        if (!textKey.empty()) set["label.text"] = localizedValue(textKey);
        if (!image.empty()) set["image"] = imageValue(VQTThemeImages::imageNamed(image));
        return set;
    };
    // The plain set carries only the two text colours; the error set adds a picture but no text.
    setStyles(prefix, "PlaceholderViewStyles", placeholder({}, {}));
    setStyles(prefix, "PlaceholderViewErrorStyles", placeholder({}, "empty-error"));
    setStyles(prefix, "PlaceholderViewNoSongsStyles", placeholder("NoSongsPlaceholder", "empty-playlists"));
    setStyles(prefix, "PlaceholderViewNoVideosStyles", placeholder("NoVideosPlaceholder", "empty-playlists-video"));
    setStyles(prefix, "PlaceholderViewNoItemsStyles", placeholder("NoItemsPlaceholder", "empty-playlists"));
    setStyles(prefix, "PlaceholderViewNoPlaylistsStyles", placeholder("NoPlaylistsPlaceholder", "empty-playlists"));
    setStyles(prefix, "PlaceholderViewNoAlbumsStyles", placeholder("NoAlbumsPlaceholder", "empty-playlists"));

    // The prefix is put before this suffix too, so the full names read
    // "spotifyitunesStoreTableCellViewStyles" and, for the first source,
    // "itunesitunesStoreTableCellViewStyles".
    setStyles(prefix, "itunesStoreTableCellViewStyles",
              {{"backgroundFillColor", background},
               {"playerBackgroundFillColor", background},
               {"selectedBackgroundView.backgroundColor", tintValue},
               {"spacerColor", inset},
               {"titleColor", primary},
               {"artistColor", primary}});
    setStyles(prefix, "itunesStoreTableSectionHeaderViewStyles", {{"backgroundColor", background}, {"titleLabel.textColor", primary}});
    setStyles(prefix, "SplitNavigationControllerDividerStyles", {{"backgroundColor", colorValue(borderColor())}});
}

void VQTTheme::setupBarAndQueueStyles(std::string_view prefix, const Ref<Color>& tint, std::int64_t barStyle,
                                      const Ref<Color>& refreshTint, const Ref<Color>& queueSpacer)
{
    // setupCommonStyles does not call this method, so a theme has to call it for each prefix that
    // needs these sets.
    const Value border = colorValue(borderColor());
    const Value background = colorValue(backgroundColor());
    setStyles(prefix, "NavigationBarStyles", {{"borderColor", border}, {"barStyle", Value(barStyle)}});
    setStyles(prefix, "TableSectionHeaderViewStyles", {{"backgroundColor", background}});
    setStyles(prefix, "CollectionViewStyles",
              {{"backgroundColor", background},
               {"refreshControl.tintColor", colorValue(refreshTint)},
               {"indicatorStyle", Value(scrollViewIndicatorStyle())}});
    // Uses the same ground as the queue's details set in setupCommonStyles, so that a cell and the
    // details view inside it match. Change both together.
    setStyles(prefix, "QueueFullScreenTableCellViewStyles",
              {{"backgroundFillColor", colorValue(fullScreenQueueBackgroundColor())},
               {"spacerColor", colorValue(queueSpacer)},
               {"selectedBackgroundView.backgroundColor", colorValue(tint)},
               {"playedIndicatorColor", colorValue(tint)}});
    setStyles(prefix, "SplitNavigationControllerNavigationBarStyles",
              {{"borderColor", border}, {"barStyle", Value(barStyle)}, {"barTintColor", background}});
}

ValueDictionary VQTTheme::albumDetailsStyles(const Value& text, const Value& background, const Value& values) const
{
    // Only returns the set; the caller stores it. `values` colours the tempo, the duration and the
    // full-screen artist, while the normal artist grey is the same in every theme. The arguments
    // go in as they are, so they must already be wrapped as by colorValue.
    return {{"titleColor", text},
            {"highlightedColor", colorValue(Color::whiteColor())},
            {"backgroundFillColor", background},
            {"artistColor", colorValue(Color::rgb(0.647, 0.663, 0.694))},
            {"artistFullScreenColor", values},
            {"bpmColor", values},
            {"bpmFullScreenColor", values},
            {"durationColor", values},
            {"disabledColor", colorValue(disabledTextColor())},
            {"titleFont", Value(Font::boldSystemFont(17))},
            {"artistFont", Value(Font::systemFont(17))},
            {"artistFullScreenFont", Value(Font::systemFont(17))},
            {"bpmFont", Value(Font::systemFont(14))},
            {"bpmFullScreenFont", Value(Font::systemFont(14))},
            {"durationFont", Value(Font::systemFont(14))}};
}

ValueDictionary VQTTheme::nowPlayingHeaderStyles(const Value& background, const Value& border, const Value& text,
                                                 const Value& details) const
{
    const Value system14 = Value(Font::systemFont(14));
    // Dotted keys reach into the header's subviews. `text` colours the header itself, the title
    // and the artist, and `details` the key, tempo and count; the current-track caption has a
    // fixed grey.
    return {{"themeableBackgroundColor", background},
            {"borderColor", border},
            {"themeableTextColor", text},
            {"currentTrackImageView.image", imageValue(VQTThemeImages::imageNamed("icon-nowplaying"))},
            {"currentTrackLabel.themeableFont", Value(Font::systemFont(12))},
            {"currentTrackLabel.themeableTextColor", colorValue(Color::rgb(0.541, 0.561, 0.6))},
            {"titleLabel.themeableFont", Value(Font::boldSystemFont(17))},
            {"titleLabel.themeableTextColor", text},
            {"artistLabel.themeableFont", Value(Font::systemFont(17))},
            {"artistLabel.themeableTextColor", text},
            {"keyLabel.themeableFont", system14},
            {"keyLabel.themeableTextColor", details},
            {"bpmLabel.themeableFont", system14},
            {"bpmLabel.themeableTextColor", details},
            {"countLabel.themeableFont", system14},
            {"countLabel.themeableTextColor", details},
            {"defaultArtworkImage", imageValue(placeholderArtworkSongLargeImage())}};
}

ValueDictionary VQTTheme::documentsCellStyles()
{
    ValueDictionary set;
    const auto& table = styles();
    // Works on a copy, so the itunes cells do not gain the file-size entries. During the build the
    // itunes pass must already have stored its cells; otherwise the result holds nothing but the
    // two entries below.
    if (const auto cells = table.find("itunesTableCellViewStyles"); cells != table.end()) set = cells->second.asDictionary();
    set["fileSizeLabel.themeableFont"] = Value(Font::systemFont(12));
    set["fileSizeLabel.themeableTextColor"] = colorValue(itunesTintColor());
    return set;
}

void VQTTheme::aliasStyles(std::string_view prefix, std::string_view alias, std::string_view suffix)
{
    // Copies the set as it stands now: a later setStyles under `suffix` leaves the alias with the
    // earlier set. If nothing is stored under `suffix` yet, the alias becomes an empty set.
    _styles[std::string(prefix) + std::string(alias)] = storedStyles(prefix, suffix);
}

void VQTTheme::setStyles(std::string_view prefix, std::string_view suffix, ValueDictionary set)
{
    // The name is prefix and suffix joined with nothing between: "videos" and "TableViewStyles"
    // give "videosTableViewStyles". The old set is replaced whole, not merged, so to add entries,
    // read it with storedStyles, extend it and store it again.
    _styles[std::string(prefix) + std::string(suffix)] = Value(std::move(set));
}

Value VQTTheme::storedStyles(std::string_view prefix, std::string_view suffix) const
{
    // Reads the table directly and never starts the build, so before loadTheme has run it finds
    // nothing. A missing set comes back as an empty dictionary, where styleSetNamed gives none.
    const auto found = _styles.find(std::string(prefix) + std::string(suffix));
    return found == _styles.end() ? Value(ValueDictionary{}) : found->second;
}

Value VQTTheme::colorValue(const Ref<Color>& color)
{
    // Keeps the key in the set with an explicit null, which stands for nil, when a getter has no
    // colour to give.
    return color ? Value(color) : Value::null();
}

Value VQTTheme::imageValue(const Ref<platform::Image>& image)
{
    return image ? Value(image) : Value::null();
}

Value VQTTheme::tintedImageValue(std::string_view name, const Ref<Color>& tint)
{
    const auto image = VQTThemeImages::imageNamed(name);
    // Both are dereferenced on the next line, so a missing picture or tint has to end here as
    // null.
    if (!image || !tint) return Value::null();
    return Value(tintedImageWithColor(*image, *tint));
}

Value VQTTheme::contextMenuButtonStyles(const Ref<Color>& ink)
{
    // Only the normal state gets a picture. The inner null of a missing mark stays inside the set,
    // so the set itself is still a dictionary.
    return Value(ValueDictionary{{"image", byState({{platform::ControlState::normal, tintedImageValue("context", ink)}})}});
}

Value VQTTheme::localizedValue(std::string_view key)
{
    // A missing text is recognised by getting the key itself back, so a translation spelled
    // exactly like its key is emptied as well.
    std::string text = platform::LocalizedStrings::main().localizedString(key);
    // A text the strings lack shows nothing rather than its key.
    if (text == key) text.clear();
    return Value(std::move(text));
}
