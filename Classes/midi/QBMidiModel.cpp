/*
 * Resolves a dotted key path to a node object and hands that node a control value or a jog wheel
 * event. nodeForKeyPath is the centre: validation, setControlValue and setScratchingEvent pass
 * through it, and it gets its nodes from accessors that create them on first request and keep them
 * in the model. The application-wide model is built once and, while being built, installs itself
 * as the source for scratching controllers, crossfader cuts and deck commands. The key path sets
 * at the end are built once from generic "turntable." entries. Nothing here locks, so calls must
 * stay on one thread.
 */
#include "Classes/midi/QBMidiModel.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiDeckCommands.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Classes/midi/QBMidiMusicLibrary.h"
#include "Classes/midi/QBMidiSamplePlayer.h"
#include "Classes/midi/QBMidiSampler.h"
#include "Classes/midi/QBMidiSamplerDeck.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"

namespace {

// The trailing dot keeps specific paths out: "turntable1.skipRotary" does not start with this
// prefix, so expansion leaves it as it is.
constexpr std::string_view kGenericDeckPrefix = "turntable.";

// The number after `word` in `component` ("player12" → 12), 0 when it is not such a component.
std::uint32_t numberedComponent(std::string_view component, std::string_view word)
{
    // At most two digits may follow the word, so the number stays at 99 or below and cannot
    // overflow: "player" alone and "player123" both give 0. "player0" gives 0 too, so callers
    // cannot tell it from a mismatch.
    if (!component.starts_with(word) || component.size() == word.size() || component.size() > word.size() + 2) return 0;
    std::uint32_t number = 0;
    for (const char c : component.substr(word.size())) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

// Splits the first component off `path`.
std::string_view firstComponent(std::string_view path, std::string_view* rest)
{
    // Without a dot the result is empty and `rest` is left as it was; nodeForKeyPath takes that as
    // a key of the sampler itself.
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) return {};
    *rest = path.substr(dot + 1);
    return path.substr(0, dot);
}

}  // namespace

const platform::ClassInfo& QBMidiModel::staticClassInfo()
{
    using platform::Value;
    using platform::ValueKind;
    // Reading a node property goes through the lazy accessors and so may create the node.
    // "turntable3" and "turntable4" are declared but read as an empty value.
    static const auto info =
        platform::ClassInfo::describe<QBMidiModel>("QBMidiModel", platform::Object::staticClassInfo())
            .property("application", ValueKind::object, [](platform::Object& o) { return Value(&static_cast<QBMidiModel&>(o).application()); })
            .property("sampler", ValueKind::object, [](platform::Object& o) { return Value(&static_cast<QBMidiModel&>(o).sampler()); })
            .property("mixer", ValueKind::object, [](platform::Object& o) { return Value(&static_cast<QBMidiModel&>(o).mixer()); })
            .property("musicLibrary", ValueKind::object, [](platform::Object& o) { return Value(&static_cast<QBMidiModel&>(o).musicLibrary()); })
            .property("turntable1", ValueKind::object, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).midiTurntableNumber(1)); })
            .property("turntable2", ValueKind::object, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).midiTurntableNumber(2)); })
            .property("turntable3", ValueKind::object, [](platform::Object&) { return Value(); })
            .property("turntable4", ValueKind::object, [](platform::Object&) { return Value(); })
            .property("activeTurntable", ValueKind::object, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).activeTurntable()); })
            .property("turntables", ValueKind::array,
                      [](platform::Object& o) {
                          platform::ValueArray all;
                          for (QBMidiTurntable* node : static_cast<QBMidiModel&>(o).turntables()) all.emplace_back(node);
                          return Value(std::move(all));
                      })
            .property("modifier", ValueKind::boolean, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).modifier()); })
            .property("modifierState", ValueKind::dictionary, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).modifierState()); })
            .property("userInfo", ValueKind::dictionary, [](platform::Object& o) { return Value(static_cast<QBMidiModel&>(o).userInfo()); });
    return info;
}

const platform::ClassInfo& QBMidiModel::midiModelClass(const platform::ValueDictionary& information)
{
    const auto named = information.find("QBMidiModelClass");
    // A missing, non-string or empty entry means the default class and is not logged; only a name
    // that was given but cannot be used logs.
    if (named == information.end() || !named->second.isString() || named->second.asString().empty()) return staticClassInfo();
    const std::string& name = named->second.asString();
    const platform::ClassInfo* found = platform::ClassRegistry::shared().lookup(name);
    if (found && found->isSubclassOf(staticClassInfo())) return *found;
    platform::log("Warning: invalid midi model class '%@'", name);
    return staticClassInfo();
}

const platform::ClassInfo& QBMidiModel::midiModelClass()
{
    const auto information = platform::Bundle::main().infoDictionary();
    // A bundle without an information dictionary counts as an empty one, which yields this class
    // with no warning.
    return midiModelClass(information ? *information : platform::ValueDictionary{});
}

QBMidiModel& QBMidiModel::applicationMidiModel()
{
    // Kept for the life of the process, as the shared model it acts on: its nodes are never
    // torn down while the process's other statics go.
    static QBMidiModel* const model = [] {
        // This class has no subclasses: the bundle can only name this one, and a bad name is told.
        static_cast<void>(midiModelClass());
        // Code reached from this initializer must not call applicationMidiModel() again:
        // re-entering the initialization of a local static is undefined behaviour.
        QBMidiModel* made = platform::make<QBMidiModel>(DJModel::sharedDJModel(), platform::ValueDictionary{}, true).leak();
        ScratchingControllerSource::setApplication(made);
        // This creates the mixer node at once instead of on first use. The stored pointer stays
        // valid because the model holds the node and is itself never destroyed.
        CrossfaderCutting::application() = &made->mixer();
        // Capturing the raw pointer relies on the same lifetime. A number other than 1 or 2 makes
        // the lookup return null.
        QBMidiDeckCommands::setApplicationLookup([made](std::int32_t number) -> QBMidiDeckCommands* {
            return made->midiTurntableNumber(number);
        });
        return made;
    }();
    return *model;
}

QBMidiModel::QBMidiModel(DJModel& model, platform::ValueDictionary userInfo, bool isApplicationModel)
    : m_model(model), m_userInfo(std::move(userInfo)), m_isApplicationModel(isApplicationModel)
{
}

// Defined here, where the node classes held by the Ref members are complete types; the header only
// forward-declares them.
QBMidiModel::~QBMidiModel() = default;

QBMidiApplication& QBMidiModel::application()
{
    if (!m_application) m_application = platform::make<QBMidiApplication>(this, m_model);
    return *m_application;
}

QBMidiMixer& QBMidiModel::mixer()
{
    // The flag is inverted: a controller's model passes true for `deviceModel`, the application's
    // model false.
    if (!m_mixer) m_mixer = platform::make<QBMidiMixer>(this, m_model, !m_isApplicationModel);
    return *m_mixer;
}

QBMidiMusicLibrary& QBMidiModel::musicLibrary()
{
    if (!m_musicLibrary) m_musicLibrary = platform::make<QBMidiMusicLibrary>(this, m_model);
    return *m_musicLibrary;
}

QBMidiSampler& QBMidiModel::sampler()
{
    // Unlike the other nodes, this one is given no parent, only the shared model.
    if (!m_sampler) m_sampler = platform::make<QBMidiSampler>(m_model);
    return *m_sampler;
}

QBMidiTurntable* QBMidiModel::midiTurntableNumber(int number)
{
    // The range check has to come before the index: deck 1 is slot 0 and deck 2 slot 1, and the
    // array has no more.
    if (number < 1 || number > 2) return nullptr;
    auto& node = m_turntables[static_cast<std::size_t>(number - 1)];
    if (!node) {
        const auto deck = m_model.turntableNumber(number);
        // The slot stays empty when the model has no such deck, so a later call tries again.
        if (!deck) return nullptr;
        // User information is passed only at this point, so setUserInfo must run before the first
        // request for a deck if its node is to be made with the new values.
        node = platform::make<QBMidiTurntable>(this, m_model, *deck, m_userInfo);
    }
    return node.get();
}

std::vector<QBMidiTurntable*> QBMidiModel::turntables()
{
    // The list has two entries in either case; one is null when the model lacks that deck.
    return {midiTurntableNumber(1), midiTurntableNumber(2)};
}

QBMidiTurntable* QBMidiModel::activeTurntable()
{
    // Null when no deck is active, and also when the active deck's number is neither 1 nor 2.
    const auto deck = m_model.activeTurntable();
    return deck ? midiTurntableNumber(deck->turntableNumber()) : nullptr;
}

QBMidiTurntable* QBMidiModel::midiTurntableForModelTurntable(const Turntable& deck)
{
    QBMidiTurntable* node = midiTurntableNumber(deck.turntableNumber());
    // Comparing addresses as well as numbers matters: deck 1 of another model would otherwise
    // match this model's deck 1.
    return node && &node->turntable() == &deck ? node : nullptr;
}

platform::Ref<platform::Object> QBMidiModel::scratchingControllerForTurntable(Turntable& deck)
{
    QBMidiTurntable* node = midiTurntableForModelTurntable(deck);
    return node ? platform::Ref<platform::Object>(&node->scratchingController()) : nullptr;
}

bool QBMidiModel::modifier()
{
    return application().modifier();
}

bool QBMidiModel::isModifierPressed()
{
    // Asks the application-wide model, whereas modifier() asks this model's own application node,
    // so the two can differ on a controller's model.
    return applicationMidiModel().modifier();
}

const std::string& QBMidiModel::modifierKeyPath()
{
    static const std::string path = "application.modifier";
    return path;
}

const platform::ValueDictionary& QBMidiModel::modifierState()
{
    // An empty table is filled with the nine zeros, so setting an empty dictionary resets the
    // state at the next read. A partly filled table is returned without additions.
    if (m_modifierState.empty())
        for (int i = 1; i <= 9; ++i) m_modifierState["modifier" + std::to_string(i)] = platform::Value(0);
    return m_modifierState;
}

// The key is a view into `keyPath`, so the caller's text must outlive it. It is written before the
// node is known: a null result may still leave a key behind, while a path without a dot leaves it
// untouched. "turntable1.playPause" gives deck 1's node and "playPause".
QBMidiModelNode* QBMidiModel::nodeForKeyPath(std::string_view keyPath, std::string_view* key)
{
    const auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view first = keyPath.substr(0, dot);
    if (key) *key = keyPath.substr(dot + 1);
    if (first == "turntable1") return midiTurntableNumber(1);
    if (first == "turntable2") return midiTurntableNumber(2);
    if (first == "mixer") return &mixer();
    if (first == "musicLibrary") return &musicLibrary();
    if (first == "application") return &application();
    if (first == "activeTurntable") return activeTurntable();
    if (first != "sampler") return nullptr;
    // The sampler's own key, a pad's ("player3.playing") or a bank's ("turntable2.player1.playing").
    std::string_view rest = keyPath.substr(dot + 1);
    std::string_view below;
    const std::string_view second = firstComponent(rest, &below);
    if (second.empty()) return &sampler();
    QBMidiSamplePlayer* player = nullptr;
    // Traced for "sampler.turntable2.player1.playing": `second` is "turntable2" and `below` is
    // "player1.playing", so bank 2 is asked; then `third` is "player1" and `last` is "playing", so
    // pad 1 of that bank is returned with the key "playing".
    if (const std::uint32_t pad = numberedComponent(second, "player")) {
        player = sampler().playerNumber(pad);
    } else if (const std::uint32_t bank = numberedComponent(second, "turntable")) {
        std::string_view last;
        const std::string_view third = firstComponent(below, &last);
        QBMidiSamplerDeck* deck = sampler().turntableNumber(static_cast<std::int32_t>(bank));
        const std::uint32_t pad = numberedComponent(third, "player");
        // A bank path must go on to name a pad; otherwise it reaches nothing.
        if (!deck || pad == 0) return nullptr;
        player = deck->playerNumber(pad);
        below = last;
    } else {
        // Other dotted remainders, "player0.playing" included, go to the sampler node with the
        // whole remainder as the key.
        return &sampler();
    }
    // Replaces the longer key written at the start, dropping the pad and bank components.
    if (key) *key = below;
    return player;
}

bool QBMidiModel::validateValueForKeyPath(double value, const std::string& keyPath) const
{
    std::string_view key;
    // Nodes are made on first use; asking about one makes it, which changes nothing the model shows.
    QBMidiModelNode* node = const_cast<QBMidiModel*>(this)->nodeForKeyPath(keyPath, &key);
    // The node's own check runs last, so it sees only declared keys and values from 0 to 127. NaN
    // fails the comparisons and is refused.
    return node && node->hasControlKey(key) && value >= 0.0 && value <= 127.0 && node->validateControlValue(key, value);
}

void QBMidiModel::setControlValue(double value, const std::string& keyPath)
{
    std::string_view key;
    // No range check happens here; validateValueForKeyPath is a separate call.
    if (QBMidiModelNode* node = nodeForKeyPath(keyPath, &key)) node->setControlValue(key, value);
}

bool QBMidiModel::setScratchingEvent(const QBScratchingEvent& event, const std::string& keyPath)
{
    std::string_view key;
    // The cast yields null both for a path that reaches no node and for a node that is not a deck,
    // so either case returns false.
    auto* deck = dynamic_cast<QBMidiTurntable*>(nodeForKeyPath(keyPath, &key));
    return deck && deck->setScratchingEvent(key, event);
}

void QBMidiModel::triggerAction(const std::string& keyPath)
{
    setControlValue(127.0, keyPath);
    setControlValue(0.0, keyPath);
}

std::set<std::string> QBMidiModel::keyPathsByExpandingTurntableKey(const std::set<std::string>& keyPaths)
{
    std::set<std::string> expanded;
    for (const std::string& path : keyPaths) {
        if (!path.starts_with(kGenericDeckPrefix)) {
            expanded.insert(path);
            continue;
        }
        const std::string key = path.substr(kGenericDeckPrefix.size());
        // For example, "turntable.skipRotary" and "musicLibrary.sourceRotary" become four paths:
        // three for the decks and the library path unchanged. The result is a set, so a path also
        // listed in full appears once.
        for (const char* prefix : {"turntableSelected.", "turntable1.", "turntable2."}) expanded.insert(prefix + key);
    }
    return expanded;
}

const std::set<std::string>& QBMidiModel::scratchingEventKeyPaths()
{
    // The seven generic entries become 21 paths.
    static const auto paths = keyPathsByExpandingTurntableKey(
        {"turntable.scratchingMode", "turntable.scratchingMove", "turntable.scratchingNoTouchMove", "turntable.scratchingWheelMove",
         "turntable.pitchBendMove", "turntable.jogSeekMove", "turntable.scrollingMove"});
    return paths;
}

const std::set<std::string>& QBMidiModel::scratchingControllerKeyPaths()
{
    // Nine paths, each of them also in scratchingEventKeyPaths().
    static const auto paths =
        keyPathsByExpandingTurntableKey({"turntable.scratchingMove", "turntable.scratchingNoTouchMove", "turntable.pitchBendMove"});
    return paths;
}

const std::set<std::string>& QBMidiModel::rotaryKeyPaths()
{
    // Six deck entries give 18 paths and the four others pass unchanged, 22 in all.
    static const auto paths = keyPathsByExpandingTurntableKey(
        {"turntable.autoLoopDurationRotary", "turntable.fx1SelectRotary", "turntable.fx2SelectRotary", "turntable.fx3SelectRotary",
         "turntable.skipRotary", "turntable.visualizerRotary", "mixer.videoTransitionTypeRotary", "musicLibrary.libraryRotary",
         "musicLibrary.sectionRotary", "musicLibrary.sourceRotary"});
    return paths;
}

QB_REGISTER_CLASS(QBMidiModel);
