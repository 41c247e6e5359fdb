/*
 * Maps keyboard input to actions of the control model. Bindings are parsed once into a list of
 * commands, and a key-down is compared with that list by input and modifier flags. A plain command
 * triggers its action on the press; a hold command sets its control to 127 and is remembered in
 * m_heldKeys until the key's release sets it back to 0. Releases and repeats are therefore
 * answered from m_heldKeys, not from the command list, which keeps a held control tied to its key
 * even if the commands or the focus change in between.
 */
#include "Classes/iOS/app/QBTKeyBindingsController.h"

#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiModelKeyPathTransformer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using platform::KeyEvent;

// The match is exact and case-sensitive. 0 stands for an unknown word, which the parser treats as
// failure, so a flag added here must not be 0.
std::uint32_t modifierFlag(const std::string& word)
{
    if (word == "shift") return KeyEvent::shift;
    if (word == "ctrl") return KeyEvent::control;
    if (word == "alt") return KeyEvent::alternate;
    if (word == "cmd") return KeyEvent::command;
    return 0;
}

std::string specialInput(const std::string& key)
{
    static const std::array<std::pair<const char*, const std::string*>, 7> kSymbols{{
        {"\u2191", &KeyEvent::kUpArrow},
        {"\u2193", &KeyEvent::kDownArrow},
        {"\u2190", &KeyEvent::kLeftArrow},
        {"\u2192", &KeyEvent::kRightArrow},
        {"\u238B", &KeyEvent::kEscape},
        {"\u21A9", &KeyEvent::kReturn},
        {"\u232B", &KeyEvent::kBackspace},
    }};
    // A key that isn't one of these symbols is returned as it is, so "a" stays "a".
    for (const auto& [symbol, input] : kSymbols)
        if (key == symbol) return *input;
    return key;
}

// Empty pieces are kept: "ctrl--" gives "ctrl", "" and "". Even an empty text gives one empty
// piece, so the parser can take back() without a check.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

QBTKeyBindingsController& QBTKeyBindingsController::sharedInstance()
{
    // The lambda runs on the first call only, and the object is not deleted, so references to it
    // hold until the process ends.
    static QBTKeyBindingsController* const controller = [] {
        auto* made = new QBTKeyBindingsController(QBMidiModel::applicationMidiModel());
        // A bundle without the resource leaves the command list empty and logs nothing; a file
        // that can't be read or isn't an array is logged.
        if (const auto path = platform::Bundle::main().pathForResource("Default", "plist", "KeyBindings")) {
            const auto bindings = platform::PropertyList::readFile(*path);
            if (bindings && bindings->isArray()) made->configureKeyCommandsWithBindings(bindings->asArray());
            else platform::log("Error reading key bindings %@", *path);
        }
        return made;
    }();
    return *controller;
}

QBTKeyBindingsController::QBTKeyBindingsController(QBMidiModel& midiModel) : m_midiModel(midiModel) {}

void QBTKeyBindingsController::configureKeyCommandsWithBindings(const platform::ValueArray& bindings)
{
    // The new list is built aside and then replaces the old one whole. Order counts, because
    // handleKey takes the first match: of two bindings for the same key and modifiers, the later
    // one is not reached.
    std::vector<KeyCommand> commands;
    for (const platform::Value& binding : bindings) {
        KeyCommand command;
        if (!parseKeyStringIntoInputKeyAndModifiers(binding["inputKey"].toString(), command.input, command.modifiers))
            continue;
        command.actionKeyPath = binding["keyPath"].toString();
        command.hold = binding["hold"].toBool();
        command.title = QBMidiModelKeyPathTransformer::valueTransformer()
                            .transformedValueAddingTurntableNumberWithPrefix(platform::Value(command.actionKeyPath), true,
                                                                              platform::LocalizedStrings::main().localizedString("Deck"))
                            .toString();
        commands.push_back(std::move(command));
    }
    m_keyCommands = std::move(commands);
}

bool QBTKeyBindingsController::parseKeyStringIntoInputKeyAndModifiers(const std::string& keyString, std::string& input,
                                                                      std::uint32_t& modifiers)
{
    std::vector<std::string> components = split(keyString, '-');
    std::string key = components.back();
    components.pop_back();
    // "ctrl--": the last component is empty and so is the one before it; the key is "-".
    if (key.empty() && !components.empty()) {
        components.pop_back();
        key = "-";
    }
    // "cmd-shift-a" leaves "cmd" and "shift" here, whose flags are combined. One unknown word
    // rejects the whole string, and since the outputs are written only after this loop, they then
    // keep their former values.
    std::uint32_t flags = 0;
    for (const std::string& word : components) {
        const std::uint32_t flag = modifierFlag(word);
        if (flag == 0) return false;
        flags |= flag;
    }
    input = specialInput(key);
    modifiers = flags;
    return true;
}

std::vector<QBTKeyBindingsController::KeyCommand>
QBTKeyBindingsController::currentKeyCommandsInView(const platform::Window& window) const
{
    // Typing reaches the text being edited rather than the shortcuts.
    if (const auto responder = window.firstResponder(); responder && responder->acceptsTextInput()) return {};
    // This is a copy, so a loop over it goes on undisturbed if an action it runs replaces the
    // commands.
    return m_keyCommands;
}

void QBTKeyBindingsController::handleKeyCommand(const KeyCommand& command)
{
    if (command.actionKeyPath.empty()) return;
    // The model is asked about 127, the pressed value, before anything is triggered.
    if (!m_midiModel.validateValueForKeyPath(127.0, command.actionKeyPath)) return;
    m_midiModel.triggerAction(command.actionKeyPath);
}

bool QBTKeyBindingsController::handleKey(const platform::KeyEvent& key, const platform::Window& window)
{
    // Releases come before the text input check, so a held control still drops to 0 when a text
    // field took the focus meanwhile. With shift-x held, letting shift go first doesn't matter,
    // since only the input is compared.
    if (!key.isPress) {
        const auto held = std::find_if(m_heldKeys.begin(), m_heldKeys.end(), [&](const auto& entry) { return entry.first == key.input; });
        if (held == m_heldKeys.end()) return false;
        // The path is copied because erase destroys the entry it lives in.
        const std::string keyPath = held->second;
        m_heldKeys.erase(held);
        m_midiModel.setControlValue(0.0, keyPath);
        return true;
    }
    if (key.isRepeat) {
        // The key's own repeat: a held command is still held, a pressed one pressed once.
        return std::any_of(m_heldKeys.begin(), m_heldKeys.end(), [&](const auto& entry) { return entry.first == key.input; });
    }
    for (const KeyCommand& command : currentKeyCommandsInView(window)) {
        // Modifiers must be equal, not merely included: a binding for "cmd-a" doesn't answer
        // cmd-shift-a.
        if (command.input != key.input || command.modifiers != key.modifiers) continue;
        if (!command.hold) {
            handleKeyCommand(command);
            return true;
        }
        // A refused hold command still uses up the press, but isn't recorded, so no 0 is sent on
        // release.
        if (command.actionKeyPath.empty() || !m_midiModel.validateValueForKeyPath(127.0, command.actionKeyPath)) return true;
        m_heldKeys.emplace_back(key.input, command.actionKeyPath);
        m_midiModel.setControlValue(127.0, command.actionKeyPath);
        return true;
    }
    return false;
}
