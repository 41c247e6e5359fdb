/*
 * Holds the style sets as one constant table and derives image file names from it. Four small
 * builders each fill in an Entry of one Kind, and baseSets() groups the entries by set, giving
 * perState entries their state-0 file only. fileForState() forms the name for another state by
 * inserting the text from stateSuffix(), and allFiles() walks the table with it to list the files
 * without repeats. A state added to a perState entry therefore adds its file name to that list
 * with no further code, provided stateSuffix() has a text for it.
 */
#include "Classes/iOS/kit/DJTThemeStyleTable.h"

#include <algorithm>

namespace {

using Entry = DJTThemeStyleTable::Entry;
using Kind = DJTThemeStyleTable::Kind;
using Mark = DJTThemeStyleTable::Mark;

// Builds an entry with one image and no control states, so states stays empty. Like the builders
// below, it fills Entry by position, so the values must follow the order of the fields: key, kind,
// file, states, mark.
Entry image(std::string key, std::string file, Mark mark)
{
    return {std::move(key), Kind::image, std::move(file), {}, mark};
}

// Builds an entry whose file differs per state. The file given is the one for state 0 and the
// others are derived, so "button-set.png" with {0,1} stands for "button-set.png" and
// "button-set-pressed.png". The mark matters to those names, as Mark::waveform moves the place
// where the suffix goes.
Entry perState(std::string key, std::string file, std::vector<std::uint64_t> states, Mark mark)
{
    return {std::move(key), Kind::perState, std::move(file), std::move(states), mark};
}

// Builds an entry that gives every listed state one file, as for slider knobs: "speed-knob.png"
// with {0,1} names that single file for both states. No suffix is added, so the states serve only
// as the keys under which the image is set.
Entry sameFile(std::string key, std::string file, std::vector<std::uint64_t> states)
{
    return {std::move(key), Kind::sameFile, std::move(file), std::move(states), Mark::none};
}

// Builds a link from one set to another. The other set's name travels in the file field, so code
// that reads file has to look at kind first. With a key such as "powerButton.themeStyleName", a
// view styled by the set can pass "powerButtonStyles" on to a button inside it, which then takes
// that set.
Entry styleName(std::string key, std::string set)
{
    return {std::move(key), Kind::styleName, std::move(set), {}, Mark::none};
}

}  // namespace

// Returns the one shared table by reference, so callers get no copy, and the reference stays good
// until static objects are destroyed at exit. Keys are used on the view as they stand: for a
// button, "image" and "backgroundImage" have to match the names that
// DJTThemeableButton::takeStyleValue() compares.
const std::vector<DJTThemeStyleTable::Set>& DJTThemeStyleTable::baseSets()
{
    // Built on the first call, which C++ guards when several threads arrive at once, and constant
    // afterwards. A set and its "portrait" counterpart are separate, with nothing inherited:
    // "syncButtonStyles" and "portraitSyncButtonStyles" each list states 0, 1, 2, 4 and 5, so a
    // change meant for both has to be made twice. Each perState entry starts its states with 0,
    // the one whose file is named outright. The keys of the last set are file names with a dot,
    // which a key path would split in two.
    static const std::vector<Set> sets{
        {"corvandineOverlayStyles", {image("image", "corvandine-overlay.png", Mark::none)}},
        {"corvandineWaveformStyles", {image("image", "corvandine-waveform.png", Mark::none)}},
        {"backgroundStyles", {image("image", "background.png", Mark::fourInch)}},
        {"backgroundBottomStyles", {image("image", "background-bottom.png", Mark::fourInch)}},
        {"crossfaderStyles", {image("image", "crossfader.png", Mark::none)}},
        {"crossfaderSliderStyles", {sameFile("thumbImage", "crossfader-knob.png", {0,1})}},
        {"crossfaderLeftButtonStyles", {perState("image", "crossfader-left.png", {0}, Mark::none)}},
        {"crossfaderRightButtonStyles", {perState("image", "crossfader-right.png", {0}, Mark::none)}},
        {"playButtonStyles", {perState("image", "button-play.png", {0,1,4,5}, Mark::none)}},
        {"setCueButtonStyles", {perState("image", "button-set.png", {0,1}, Mark::none)}},
        {"jumpCueButtonStyles", {perState("image", "button-jump.png", {0,1}, Mark::none)}},
        {"automixButtonStyles", {perState("image", "button-automix.png", {0,1,4,5}, Mark::none)}},
        {"samplerButtonStyles", {perState("image", "button-sampler.png", {0,1,4,5}, Mark::none)}},
        {"waveformSamplerButtonStyles", {perState("image", "button-sampler-waveform.png", {0,1,4,5}, Mark::waveform)}},
        {"samplerEditButtonStyles", {perState("backgroundImage", "button-sampler-edit.png", {0,1,4,5}, Mark::resizable)}},
        {"samplerLoadPackButtonStyles", {perState("image", "button-sampler-loadpack.png", {0,1}, Mark::none)}},
        {"preCueButtonStyles", {perState("image", "button-precue.png", {0,1,4,5}, Mark::none)}},
        {"waveformButtonStyles", {perState("image", "button-waveform.png", {0,1,4,5}, Mark::none)}},
        {"turntableStyles", {image("turntableImage", "turntable.png", Mark::none), image("pinImage", "pin.png", Mark::none), image("needleImage", "needle-down.png", Mark::none), image("needleUpImage", "needle-up.png", Mark::none), image("needleMountImage", "needle-mount.png", Mark::none), styleName("libraryButton.themeStyleName", "addSongButtonStyles"), styleName("powerButton.themeStyleName", "powerButtonStyles"), image("powerLight.image", "light.png", Mark::none)}},
        {"backgroundTurntableLeftStyles", {image("image", "background-turntable-left.png", Mark::none)}},
        {"backgroundTurntableRightStyles", {image("image", "background-turntable-right.png", Mark::none)}},
        {"toolsButtonStyles", {perState("image", "button-tools.png", {0,1,4,5}, Mark::none)}},
        {"waveformToolsButtonStyles", {perState("image", "button-tools-waveform.png", {0,1,4,5}, Mark::waveform)}},
        {"syncButtonStyles", {perState("image", "button-sync.png", {0,1,2,4,5}, Mark::none)}},
        {"waveformSyncButtonStyles", {perState("image", "button-sync-waveform.png", {0,1,2,4,5}, Mark::waveform)}},
        {"keyLockButtonStyles", {perState("image", "button-keylock.png", {0,1,4,5}, Mark::none)}},
        {"waveformKeyLockButtonStyles", {perState("image", "button-keylock-waveform.png", {0,1,4,5}, Mark::waveform)}},
        {"waveformModeButtonStyles", {perState("image", "overlay-slice.png", {0,4}, Mark::none)}},
        {"waveformEditButtonStyles", {perState("image", "overlay-edit.png", {0}, Mark::none)}},
        {"pitchBendMinusButtonStyles", {perState("image", "pitchbend-minus.png", {0}, Mark::none)}},
        {"pitchBendPlusButtonStyles", {perState("image", "pitchbend-plus.png", {0}, Mark::none)}},
        {"addSongButtonStyles", {perState("image", "button-addsong.png", {0,1}, Mark::none)}},
        {"powerButtonStyles", {perState("image", "button-off.png", {0}, Mark::none)}},
        {"infoButtonStyles", {perState("image", "button-info.png", {0,1}, Mark::none)}},
        {"settingsButtonStyles", {perState("image", "button-settings.png", {0,1}, Mark::none)}},
        {"spotifyButtonStyles", {perState("image", "button-spotify.png", {0,1}, Mark::none)}},
        {"recordButtonStyles", {perState("image", "button-record.png", {0,1,4,5}, Mark::none)}},
        {"samplerButtonCutoutLeftStyles", {image("image", "button-sampler-cutout-left.png", Mark::none)}},
        {"samplerButtonCutoutRightStyles", {image("image", "button-sampler-cutout-right.png", Mark::none)}},
        {"waveformDisplayLeft", {image("image", "display-left.png", Mark::none)}},
        {"waveformDisplayRight", {image("image", "display-right.png", Mark::none)}},
        {"samplerVolumeSliderBackgroundStyles", {image("image", "slider-sampler-volume.png", Mark::none)}},
        {"samplerVolumeSliderStyles", {sameFile("thumbImage", "knob-sampler-volume.png", {0,1})}},
        {"portraitCorvandineOverlayStyles", {image("image", "portrait-corvandine-overlay.png", Mark::none)}},
        {"portraitBackgroundBottomStyles", {image("image", "portrait-background-bottom.png", Mark::none)}},
        {"portraitBackgroundStyles", {image("image", "portrait-background.png", Mark::fourInch)}},
        {"portraitWaveformDisplayLeft", {image("image", "portrait-display-left.png", Mark::none)}},
        {"portraitWaveformDisplayRight", {image("image", "portrait-display-right.png", Mark::none)}},
        {"portraitCrossfaderStyles", {image("image", "portrait-crossfader.png", Mark::none)}},
        {"portraitCrossfaderSliderStyles", {sameFile("thumbImage", "portrait-crossfader-knob.png", {0,1})}},
        {"portraitPlayButtonStyles", {perState("image", "portrait-button-play.png", {0,1,4,5}, Mark::none)}},
        {"portraitSetCueButtonStyles", {perState("image", "portrait-button-set.png", {0,1}, Mark::none)}},
        {"portraitJumpCueButtonStyles", {perState("image", "portrait-button-jump.png", {0,1}, Mark::none)}},
        {"portraitWaveformButtonStyles", {perState("image", "portrait-button-waveform.png", {0,1,4,5}, Mark::none)}},
        {"portraitTurntableStyles", {image("turntableImage", "portrait-turntable.png", Mark::fourInch), image("pinImage", "portrait-pin.png", Mark::none), image("needleImage", "portrait-needle-down.png", Mark::fourInch), image("needleUpImage", "portrait-needle-up.png", Mark::fourInch), image("needleMountImage", "portrait-needle-mount.png", Mark::none), styleName("libraryButton.themeStyleName", "portraitAddSongButtonStyles"), styleName("powerButton.themeStyleName", "portraitPowerButtonStyles"), image("powerLight.image", "portrait-light.png", Mark::none)}},
        {"portraitToolsButtonStyles", {perState("image", "portrait-button-tools.png", {0,1,4,5}, Mark::none)}},
        {"portraitAddSongButtonStyles", {perState("image", "portrait-button-addsong.png", {0,1}, Mark::fourInch)}},
        {"portraitPowerButtonStyles", {perState("image", "portrait-button-off.png", {0}, Mark::none)}},
        {"portraitInfoButtonStyles", {perState("image", "portrait-button-info.png", {0,1}, Mark::none)}},
        {"portraitSettingsButtonStyles", {perState("image", "portrait-button-settings.png", {0,1}, Mark::none)}},
        {"portraitSpotifyButtonStyles", {perState("image", "portrait-button-spotify.png", {0,1}, Mark::none)}},
        {"portraitRecordButtonStyles", {perState("image", "portrait-button-record.png", {0,1,4,5}, Mark::none)}},
        {"portraitSamplerVolumeSliderBackgroundStyles", {image("image", "portrait-slider-sampler-volume.png", Mark::none)}},
        {"portraitSamplerVolumeSliderStyles", {sameFile("thumbImage", "portrait-knob-sampler-volume.png", {0,1})}},
        {"portraitSamplerLoadPackButtonStyles", {perState("image", "portrait-button-sampler-loadpack.png", {0,1}, Mark::none)}},
        {"toolsBpmTabStyles", {perState("image", "icon-tab-bpm.png", {0,4}, Mark::none)}},
        {"toolsEqTabStyles", {perState("image", "icon-tab-eq.png", {0,4}, Mark::none)}},
        {"toolsFxTabStyles", {perState("image", "icon-tab-fx.png", {0,4}, Mark::none)}},
        {"toolsLoopTabStyles", {perState("image", "icon-tab-loop.png", {0,4}, Mark::none)}},
        {"toolsCuePointsTabStyles", {perState("image", "icon-tab-cuepoints.png", {0,4}, Mark::none)}},
        {"corvandineStyles", {image("image", "corvandine.png", Mark::none)}},
        {"speedSliderLeftStyles", {image("image", "speed-slider-left.png", Mark::none)}},
        {"speedSliderRightStyles", {image("image", "speed-slider-right.png", Mark::none)}},
        {"speedSliderStyles", {sameFile("thumbImage", "speed-knob.png", {0,1})}},
        {"volumeSliderStyles", {sameFile("thumbImage", "metering-knob.png", {0,1})}},
        {"portraitCrossfaderSwitchLeftButtonStyles", {perState("image", "portrait-crossfader-switch-left.png", {0,1,4,5}, Mark::none)}},
        {"portraitCrossfaderSwitchRightButtonStyles", {perState("image", "portrait-crossfader-switch-right.png", {0,1,4,5}, Mark::none)}},
        {"portraitSamplerLeftButtonStyles", {perState("image", "portrait-button-sampler-left.png", {0,1,4,5}, Mark::none)}},
        {"portraitSamplerRightButtonStyles", {perState("image", "portrait-button-sampler-right.png", {0,1,4,5}, Mark::none)}},
        {"portraitSamplerEditButtonStyles", {perState("backgroundImage", "portrait-button-sampler-edit.png", {0,1,4,5}, Mark::resizable)}},
        {"portraitBackgroundTurntableLeftStyles", {image("image", "portrait-background-turntable-left.png", Mark::none)}},
        {"portraitBackgroundTurntableRightStyles", {image("image", "portrait-background-turntable-right.png", Mark::none)}},
        {"portraitSpeedSliderLeftStyles", {image("image", "portrait-speed-slider-left.png", Mark::none)}},
        {"portraitSpeedSliderRightStyles", {image("image", "portrait-speed-slider-right.png", Mark::none)}},
        {"portraitSpeedSliderStyles", {sameFile("thumbImage", "portrait-speed-knob.png", {0,1})}},
        {"portraitWaveformToolsButtonStyles", {perState("image", "portrait-button-tools-waveform.png", {0,1,4,5}, Mark::waveform)}},
        {"portraitSyncButtonStyles", {perState("image", "portrait-button-sync.png", {0,1,2,4,5}, Mark::none)}},
        {"portraitWaveformSyncButtonStyles", {perState("image", "portrait-button-sync-waveform.png", {0,1,2,4,5}, Mark::waveform)}},
        {"portraitKeyLockButtonStyles", {perState("image", "portrait-button-keylock.png", {0,1,4,5}, Mark::none)}},
        {"portraitWaveformKeyLockButtonStyles", {perState("image", "portrait-button-keylock-waveform.png", {0,1,4,5}, Mark::waveform)}},
        {"portraitPitchBendMinusButtonStyles", {perState("image", "portrait-pitchbend-minus.png", {0}, Mark::none)}},
        {"portraitPitchBendPlusButtonStyles", {perState("image", "portrait-pitchbend-plus.png", {0}, Mark::none)}},
        {"portraitVolumeSliderStyles", {sameFile("thumbImage", "metering-knob.png", {0,1})}},
        {"addSongWaveformButtonStyles", {perState("image", "button-addsong-frameless.png", {0,1}, Mark::none)}},
        {"portraitAddSongWaveformButtonStyles", {perState("image", "portrait-button-addsong-frameless.png", {0,1}, Mark::fourInch)}},
        {"portraitBackgroundDrawerStyles", {image("image", "portrait-background-drawer.png", Mark::none)}},
        {"portraitDeck1ButtonStyles", {perState("image", "portrait-deck1.png", {0,4}, Mark::none)}},
        {"portraitDeck2ButtonStyles", {perState("image", "portrait-deck2.png", {0,4}, Mark::none)}},
        {"portraitDeckSelectedStyles", {image("image", "portrait-deck-selected.png", Mark::fourInch)}},
        {"portraitSamplerButtonStyles", {perState("image", "portrait-button-sampler.png", {0,1,4,5}, Mark::none)}},
        {"portraitAutomixButtonStyles", {perState("image", "portrait-button-automix.png", {0,1,4,5}, Mark::none)}},
        {"portraitBackgroundTurntableStyles", {image("image", "portrait-background-turntable.png", Mark::fourInch)}},
        {"portraitBackgroundWaveformStyles", {image("image", "portrait-background-waveform.png", Mark::fourInch)}},
        {"speedSliderBackgroundStyles", {image("image", "speed-slider.png", Mark::none)}},
        {"speedSliderWaveformBackgroundStyles", {image("image", "speed-slider-waveform.png", Mark::none)}},
        {"backgroundTurntableLeftLeftStyles", {image("image", "background-turntable-left.png", Mark::fourInch)}},
        {"backgroundTurntableRightRightStyles", {image("image", "background-turntable-right.png", Mark::fourInch)}},
        {"backgroundWaveformLeftLeftStyles", {image("image", "background-waveform-left.png", Mark::fourInch)}},
        {"backgroundWaveformRightRightStyles", {image("image", "background-waveform-right.png", Mark::fourInch)}},
        {"waveformPitchBendMinusButtonStyles", {perState("image", "pitchbend-waveform-minus.png", {0}, Mark::none)}},
        {"waveformPitchBendPlusButtonStyles", {perState("image", "pitchbend-waveform-plus.png", {0}, Mark::none)}},
        // Read by the deck views by file name, never applied to a view.
        {"images", {image("vinyl.png", "vinyl.png", Mark::none), image("portrait-vinyl.png", "portrait-vinyl.png", Mark::none),
                    image("portrait-vinyl-568h.png", "portrait-vinyl-568h.png", Mark::none),
                    image("vinyl-gloss.png", "vinyl-gloss.png", Mark::none), image("turntable-gloss.png", "turntable-gloss.png", Mark::none),
                    image("portrait-vinyl-gloss.png", "portrait-vinyl-gloss.png", Mark::none),
                    image("portrait-turntable-gloss.png", "portrait-turntable-gloss.png", Mark::none),
                    image("vinyl-sticker.png", "vinyl-sticker.png", Mark::none),
                    image("portrait-vinyl-sticker.png", "portrait-vinyl-sticker.png", Mark::none),
                    image("icon-clef.png", "icon-clef.png", Mark::none), image("icon-clef-active.png", "icon-clef-active.png", Mark::none)}},
    };
    return sets;
}

// The returned views point at string literals, so they stay valid after the call. The numbers
// combine as bits: 5 is 4 + 1, and its text joins those of 4 and 1 in that order, "-active" then
// "-pressed".
std::string_view DJTThemeStyleTable::stateSuffix(std::uint64_t state)
{
    switch (state) {
    case 1: return "-pressed";
    case 2: return "-disabled";
    case 4: return "-active";
    case 5: return "-active-pressed";
    // State 0 and combinations without a text of their own, such as 3 or 6, end here;
    // fileForState() then gives them the state-0 file.
    default: return {};
    }
}

// Tries places for the suffix in turn: the last "-waveform" if asked for, then the last ".png",
// then the end of the name. For "button-sync-waveform.png", state 2 and beforeWaveform true,
// "-waveform" is found at 11 and the result is "button-sync-disabled-waveform.png". For
// "button-play.png", state 5 and false, ".png" is found at 11 and the result is
// "button-play-active-pressed.png".
std::string DJTThemeStyleTable::fileForState(std::string_view file, std::uint64_t state, bool beforeWaveform)
{
    std::string name(file);
    const std::string_view suffix = stateSuffix(state);
    if (suffix.empty()) return name;
    // The caller decides this, as the name alone can't: "button-waveform.png" contains the same
    // text but carries Mark::none, so its file for state 1 is "button-waveform-pressed.png", not
    // "button-pressed-waveform.png". Here npos means not found or not asked for, and leads on to
    // the next search.
    std::size_t at = beforeWaveform ? name.rfind("-waveform") : std::string::npos;
    if (at == std::string::npos) at = name.rfind(".png");
    // Without this, npos would reach insert(), which throws std::out_of_range for a position past
    // the end; a name without ".png" gets the suffix at its end instead.
    if (at == std::string::npos) at = name.size();
    name.insert(at, suffix);
    return name;
}

// Walks sets, entries and states in table order and keeps the first occurrence of each name, so
// the result is the same on every call. The fourInch and resizable marks change nothing here:
// "background.png" is listed under that name only. The vector is built anew each time and belongs
// to the caller.
std::vector<std::string> DJTThemeStyleTable::allFiles()
{
    std::vector<std::string> files;
    const auto add = [&](std::string file) {
        // Sets can share files, for example "metering-knob.png" in "volumeSliderStyles" and
        // "portraitVolumeSliderStyles", so each name is looked up before it is stored. The search
        // runs over all names so far, which keeps their order but makes the whole walk quadratic
        // in the number of files.
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
    };
    for (const Set& set : baseSets()) {
        for (const Entry& entry : set.entries) {
            // There is no default case, so a new Kind adds no files until it gets a case of its
            // own.
            switch (entry.kind) {
            // Here file holds a set name such as "addSongButtonStyles", not an image; that set's
            // images are added when the loop reaches the set itself.
            case Kind::styleName: break;
            case Kind::image:
            // Both kinds have one file whatever their states, so a sameFile entry with {0,1} still
            // adds one name.
            case Kind::sameFile: add(entry.file); break;
            case Kind::perState:
                // For "button-tools.png" with {0,1,4,5} this adds the plain name and then the
                // "-pressed", "-active" and "-active-pressed" ones.
                for (const std::uint64_t state : entry.states) add(fileForState(entry.file, state, entry.mark == Mark::waveform));
                break;
            }
        }
    }
    return files;
}
