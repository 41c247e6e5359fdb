#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The style sets every skin carries, as data: for each set its name and its entries, each a
/// key path with an image file (one, or one per control state), or the name of another set.
/// `DJTTheme` builds its sets from it, and the skin-bundle generator draws every file it
/// names. Plain data; any thread.
class DJTThemeStyleTable {
public:
    /// How an entry's image is looked up and made.
    enum class Mark : std::uint8_t {
        none,
        fourInch,    ///< through the tall-phone variant of the name
        resizable,   ///< made resizable with caps of 10 points
        waveform,    ///< a state's suffix goes before "-waveform", not before ".png"
    };

    /// What an entry's value is.
    enum class Kind : std::uint8_t {
        image,       ///< one image
        perState,    ///< {state -> image}, each state its own file
        sameFile,    ///< {state -> image}, every state the same file
        styleName,   ///< the name of another style set
    };

    struct Entry {
        std::string key;
        Kind kind;
        std::string file;   ///< the state-0 file, or the style-set name
        std::vector<std::uint64_t> states;
        Mark mark = Mark::none;
    };

    struct Set {
        std::string name;
        std::vector<Entry> entries;
    };

    DJTThemeStyleTable() = delete;

    /// The sets every skin stores first, in their order.
    static const std::vector<Set>& baseSets();
    /// The file of `state` for the state-0 file `file`: the state's suffix ("-pressed",
    /// "-disabled", "-active", "-active-pressed") before ".png", or before the last
    /// "-waveform" when `beforeWaveform`.
    static std::string fileForState(std::string_view file, std::uint64_t state, bool beforeWaveform);
    /// The suffix that marks a state's image; empty for the normal state.
    static std::string_view stateSuffix(std::uint64_t state);
    /// Every file the sets name (each state's included), once each, in order.
    static std::vector<std::string> allFiles();
};
