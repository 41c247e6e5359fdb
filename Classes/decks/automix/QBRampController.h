#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <string>
#include <vector>

class DJTransition;

/// Offers the three automatic crossfades (left, right, middle) to the controller commands,
/// the automix and the interface, through the transition chosen by name in the settings
/// ("DJTransitionName", "DJAutomaticCrossfadeDuration", "DJAutoSyncOnTransition"). One
/// shared instance for the process; main thread.
class QBRampController : public platform::Object {
    QB_OBJECT(QBRampController)
public:
    /// The transitions offered, in order (class names).
    static const std::vector<std::string>& availableTransitions();

    /// The shared instance, made on first request.
    static platform::Ref<QBRampController> sharedRampController();
    /// A controller set up from the settings; the newest one is the shared one.
    QBRampController();
    ~QBRampController() override;

    /// The model root the transitions work on (held weakly; default: the process's root).
    void setModel(platform::Object* model);

    /// The current transition's class name.
    std::string transitionClassName() const;
    /// Makes a transition of the class `name`; an unknown name keeps the current one (logged).
    void setTransitionClassName(const std::string& name);
    platform::Ref<DJTransition> transition() const;
    /// Seconds for a full sweep; passed on to the transition.
    float crossfadeDuration() const;
    void setCrossfadeDuration(float seconds);

    /// Ramps to the left end unless it goes there already or stands there.
    void crossfadeLeft();
    /// Ramps to the right end unless it goes there already or stands there.
    void crossfadeRight();
    /// Ramps to the middle unless it goes there already.
    void crossfadeMid();
    void stopRamping();
    bool isRamping() const;

    /// The localised names of the offered transitions; a name without a text is left out (logged).
    std::vector<std::string> availableTransitionNamesLocalized() const;
    /// The index of `name` in the offered list, or −1.
    static std::int32_t indexOfTransition(const std::string& name);
    /// The selected name from the settings, or empty.
    std::string currentSelectedTransition() const;
    /// Writes `name` as the selected transition.
    void selectNewTransition(const std::string& name);
    /// Selects the next (true) or previous (false) offered transition, wrapping around.
    void selectTransition(bool next);
    void selectNextTransition() { selectTransition(true); }
    void selectPreviousTransition() { selectTransition(false); }

private:
    void setup();
    bool isRampingIn(std::int32_t direction) const;

    float m_crossfadeDuration = 3.0f;
    platform::Ref<DJTransition> m_transition;
    platform::Weak<platform::Object> m_model;
    std::vector<platform::Observation> m_observations;
};
