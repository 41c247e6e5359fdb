#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QBMidiModel;

namespace platform {
struct KeyEvent;
class Window;
}  // namespace platform

/// Turns the bundle's key bindings ("KeyBindings/Default.plist": an array of {inputKey,
/// keyPath, hold}) into keyboard commands, each pressing one action of the control model: a
/// whole press (127, then 0) when the key goes down, or, for a binding with "hold", 127 while
/// the key is held and 0 when it is let go (cue previews, pitch bends, held steps). Built
/// once; main thread.
class QBTKeyBindingsController {
public:
    /// One keyboard command: the key's input and modifier flags, the action's key path, and
    /// the title a list of the shortcuts shows ("Play/Pause (Deck 1)").
    struct KeyCommand {
        std::string input;
        std::uint32_t modifiers = 0;
        std::string actionKeyPath;
        std::string title;
        bool hold = false;
        friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
    };

    /// Over the application control model and the bundle's bindings, made on first request.
    static QBTKeyBindingsController& sharedInstance();
    /// Over `midiModel` (which must outlive it), with no commands.
    explicit QBTKeyBindingsController(QBMidiModel& midiModel);

    const std::vector<KeyCommand>& keyCommands() const noexcept { return m_keyCommands; }
    /// Rebuilds the commands from binding dictionaries, skipping those with unknown modifiers.
    void configureKeyCommandsWithBindings(const platform::ValueArray& bindings);
    /// Splits "cmd-shift-↑" into the key's input and the modifier flags; false when a modifier
    /// word is unknown.
    static bool parseKeyStringIntoInputKeyAndModifiers(const std::string& keyString, std::string& input,
                                                       std::uint32_t& modifiers);
    /// The commands to offer in `window`: none while its first responder takes typed text.
    std::vector<KeyCommand> currentKeyCommandsInView(const platform::Window& window) const;
    /// Presses the command's action (127, then 0) when the control model accepts it.
    void handleKeyCommand(const KeyCommand& command);
    /// Handles a key press in `window` that matches an offered command, or the release of a
    /// held one; true when it did.
    bool handleKey(const platform::KeyEvent& key, const platform::Window& window);

private:
    QBMidiModel& m_midiModel;
    std::vector<KeyCommand> m_keyCommands;
    /// The held commands' key paths by the key's input: a release lets go whatever the
    /// modifiers do meanwhile.
    std::vector<std::pair<std::string, std::string>> m_heldKeys;
};
