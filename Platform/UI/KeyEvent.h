#pragma once
#include <cstdint>
#include <string>

namespace platform {

/// One key press or release as the window hands it to its first responder. `input` is the
/// text the key types ("a", "A", " "), or for keys that type nothing one of the names below.
struct KeyEvent {
    static inline const std::string kUpArrow = "up";
    static inline const std::string kDownArrow = "down";
    static inline const std::string kLeftArrow = "left";
    static inline const std::string kRightArrow = "right";
    static inline const std::string kEscape = "escape";
    static inline const std::string kReturn = "\r";
    static inline const std::string kTab = "\t";
    static inline const std::string kBackspace = "\b";

    /// Modifier bits, as key commands name them.
    enum Modifier : std::uint32_t {
        shift = 1u << 17,
        control = 1u << 18,
        alternate = 1u << 19,
        command = 1u << 20,
    };

    std::string input;
    std::uint32_t modifiers = 0;
    bool isPress = true;        ///< false for the release
    bool isRepeat = false;      ///< a press the key's auto-repeat made
    double timestamp = 0.0;     ///< seconds on the main loop's clock
};

}  // namespace platform
