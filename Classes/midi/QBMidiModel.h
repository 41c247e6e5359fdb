#pragma once
#include "Classes/decks/ScratchingControllerSource.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <set>
#include <string>
#include <string_view>

class DJModel;
class QBMidiApplication;
class QBMidiMixer;
class QBMidiModelNode;
class QBMidiMusicLibrary;
class QBMidiSampler;
class QBMidiTurntable;
class Turntable;
struct QBScratchingEvent;

/// The control model: the command vocabulary that controllers, on-screen controls, keyboard
/// shortcuts, quick actions and remote commands share. Every action is a key path set to a
/// number from 0 to 127 (a press is 127, its release 0): the first component names a node
/// ("application", "turntable1", "turntable2", "mixer", "musicLibrary", "sampler", "activeTurntable";
/// "turntable3" and "turntable4" reach nothing), the rest is the node's key; the sampler adds
/// its pads and per-deck banks between them. There is one application-wide
/// model and one per connected controller, all acting on the one shared model; they differ
/// only in their nodes' state and their user information. The application's model is the
/// engine's source of scratching controllers, and its mixer node tells automix of cuts.
/// Main thread.
class QBMidiModel : public platform::Object, public ScratchingControllerSource {
    QB_OBJECT(QBMidiModel)
public:
    /// The application-wide model over the shared model, made on the first request.
    static QBMidiModel& applicationMidiModel();
    /// The class every control model is made of: the one the information dictionary names under
    /// "QBMidiModelClass" when that is this class or a subclass, else this class (a name that is
    /// neither logs one line).
    static const platform::ClassInfo& midiModelClass(const platform::ValueDictionary& information);
    /// The same for the main bundle's information dictionary.
    static const platform::ClassInfo& midiModelClass();

    /// A control model over `model`, which must outlive it; `isApplicationModel` for the
    /// application-wide one (a controller's model takes its settings for hardware crossfaders).
    explicit QBMidiModel(DJModel& model, platform::ValueDictionary userInfo = {}, bool isApplicationModel = false);
    ~QBMidiModel() override;

    bool isApplicationModel() const noexcept { return m_isApplicationModel; }
    DJModel& djModel() const noexcept { return m_model; }
    const platform::ValueDictionary& userInfo() const noexcept { return m_userInfo; }
    /// Keeps a copy; the deck nodes made afterwards pass it to their scratching controllers.
    void setUserInfo(platform::ValueDictionary userInfo) { m_userInfo = std::move(userInfo); }

    // Nodes, made on first use.
    QBMidiApplication& application();
    QBMidiMixer& mixer();
    /// The library node ("musicLibrary").
    QBMidiMusicLibrary& musicLibrary();
    /// The sampler node, with its pads ("sampler.player3.playing") and per-deck banks
    /// ("sampler.turntable2.player1.playing").
    QBMidiSampler& sampler();
    /// The deck node of deck 1 or 2; null (and nothing made) for another number.
    QBMidiTurntable* midiTurntableNumber(int number);
    /// The two deck nodes in deck order.
    std::vector<QBMidiTurntable*> turntables();
    /// The node of the shared model's active deck.
    QBMidiTurntable* activeTurntable();
    /// The node of `deck`; null for a deck of another model.
    QBMidiTurntable* midiTurntableForModelTurntable(const Turntable& deck);
    /// The scratching controller of `deck`'s node; null for a deck of another model.
    platform::Ref<platform::Object> scratchingControllerForTurntable(Turntable& deck) override;
    /// The application node's modifier flag.
    bool modifier();
    static bool isModifierPressed();
    static const std::string& modifierKeyPath();

    /// The modifier-state table: "modifier1" to "modifier9", each 0 at first.
    const platform::ValueDictionary& modifierState();
    void setModifierState(platform::ValueDictionary state) { m_modifierState = std::move(state); }

    /// The node a key path's first component names, and the rest of the path; null node for a
    /// path that reaches none. Resolved without building strings.
    QBMidiModelNode* nodeForKeyPath(std::string_view keyPath, std::string_view* key);

    /// Whether `value` may be set on `keyPath`: a key a node declares and a value from 0 to 127.
    /// (The object's own validation by key path stands beside it.)
    using platform::Object::validateValueForKeyPath;
    virtual bool validateValueForKeyPath(double value, const std::string& keyPath) const;
    /// Sets a control value; a key a node lacks logs one line, a path reaching no node is ignored.
    virtual void setControlValue(double value, const std::string& keyPath);
    /// Hands a jog wheel's event to a key path of the scratching-event set; false for another path.
    bool setScratchingEvent(const QBScratchingEvent& event, const std::string& keyPath);
    /// One press and release of the action: 127, then 0.
    void triggerAction(const std::string& keyPath);
    void triggerAction(const std::string& keyPath, bool keyDown) { setControlValue(keyDown ? 127.0 : 0.0, keyPath); }

    /// Each key path beginning with "turntable." as three paths, for "turntableSelected.",
    /// "turntable1." and "turntable2."; other paths as they are.
    static std::set<std::string> keyPathsByExpandingTurntableKey(const std::set<std::string>& keyPaths);
    /// The paths whose values are scratching events.
    static const std::set<std::string>& scratchingEventKeyPaths();
    /// The paths that drive a deck's scratching controller.
    static const std::set<std::string>& scratchingControllerKeyPaths();
    /// The paths that take signed relative steps.
    static const std::set<std::string>& rotaryKeyPaths();

private:
    DJModel& m_model;
    platform::ValueDictionary m_userInfo;
    const bool m_isApplicationModel;
    platform::Ref<QBMidiApplication> m_application;
    std::array<platform::Ref<QBMidiTurntable>, 2> m_turntables;
    platform::Ref<QBMidiMixer> m_mixer;
    platform::Ref<QBMidiMusicLibrary> m_musicLibrary;
    platform::Ref<QBMidiSampler> m_sampler;
    platform::ValueDictionary m_modifierState;
};
