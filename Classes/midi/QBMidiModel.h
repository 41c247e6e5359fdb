#pragma once
#include "Classes/decks/ScratchingControllerSource.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <string>

class DJModel;
class QBMidiTurntable;
class Turntable;

/// The key-value control model that controllers, keyboard shortcuts, remote commands and
/// on-screen buttons drive with values from 0 to 127: the application node and one node per
/// deck. This build knows the actions below; every other key path is refused by validation.
///   "application.playPause"                 plays or pauses the active deck
///   "turntable1.playPause", "turntable2…"   plays or pauses that deck
///   "<deck>.gotoZero" (also "activeTurntable.gotoZero")   sets the deck's position to 0
/// An action fires on the press (127); the release (0) does nothing. Its deck nodes' scratching
/// controllers are the decks' rate sources; the application's model is the application's
/// scratching-controller source from its making, and its mixer node tells automix of cuts.
/// Main thread.
class QBMidiModel : public platform::Object, public ScratchingControllerSource {
    QB_OBJECT(QBMidiModel)
public:
    /// The application-wide model over the shared model, made on the first request.
    static QBMidiModel& applicationMidiModel();

    /// A control model over `model`, which must outlive it.
    explicit QBMidiModel(DJModel& model);
    ~QBMidiModel() override;

    const platform::ValueDictionary& userInfo() const noexcept { return m_userInfo; }
    /// Keeps a copy; the deck nodes made afterwards pass it to their scratching controllers.
    void setUserInfo(platform::ValueDictionary userInfo) { m_userInfo = std::move(userInfo); }

    /// The deck node of deck 1 or 2, made on first use; null for another number.
    QBMidiTurntable* midiTurntableNumber(int number);
    /// The node of the shared model's active deck.
    QBMidiTurntable* activeTurntable();
    /// The node of `deck`; null for a deck of another model.
    QBMidiTurntable* midiTurntableForModelTurntable(const Turntable& deck);
    /// The mixer node.
    QBMidiMixer& mixer() { return *m_mixer; }
    /// The scratching controller of `deck`'s node; null for a deck of another model.
    platform::Ref<platform::Object> scratchingControllerForTurntable(Turntable& deck) override;

    /// Whether `value` may be set on `keyPath`: a known action and a value from 0 to 127.
    virtual bool validateValueForKeyPath(double value, const std::string& keyPath) const;
    /// Sets a control value; unknown key paths are ignored.
    virtual void setControlValue(double value, const std::string& keyPath);
    /// One press and release of the action: 127, then 0.
    void triggerAction(const std::string& keyPath);

private:
    DJModel& m_model;
    platform::ValueDictionary m_userInfo;
    std::array<platform::Ref<QBMidiTurntable>, 2> m_turntables;
    platform::Ref<QBMidiMixer> m_mixer = platform::make<QBMidiMixer>();
};
