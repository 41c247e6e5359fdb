/*
 * Turns crossfade requests into calls on a single transition object, which is made from its class
 * name through the class registry. Selecting a transition only writes its name to the settings;
 * the observer registered in setup sees the change and swaps the object. Duration and model are
 * kept here, and auto-sync is read again from the settings, so that a new transition is configured
 * before it replaces the old one. Left and right requests that are already running or already at
 * their end stop here.
 */
#include "Classes/decks/automix/QBRampController.h"

#include "Classes/decks/automix/DJTransition.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

const char* const kDurationSetting = "DJAutomaticCrossfadeDuration";
const char* const kNameSetting = "DJTransitionName";
const char* const kAutoSyncSetting = "DJAutoSyncOnTransition";
const char* const kBaseTransition = "DJTransition";
constexpr float kDefaultDuration = 3.0f;

// A function-local static is constructed on first use, so a request made during static
// initialisation still finds a valid reference.
platform::Ref<QBRampController>& sharedStorage()
{
    static platform::Ref<QBRampController> shared;
    return shared;
}

}  // namespace

const platform::ClassInfo& QBRampController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBRampController>("QBRampController", platform::Object::staticClassInfo())
            .sharedInstance([] { return platform::Ref<platform::Object>(sharedRampController()); });
    return info;
}

QB_REGISTER_CLASS(QBRampController);

const std::vector<std::string>& QBRampController::availableTransitions()
{
    static const std::vector<std::string> names{"DJTransition",        "DJBackspinTransition", "DJEchoTransition",
                                                "DJSlowDownTransition", "DJReverseTransition",  "DJRandomTransition"};
    return names;
}

platform::Ref<QBRampController> QBRampController::sharedRampController()
{
    if (!sharedStorage()) sharedStorage() = platform::make<QBRampController>();
    return sharedStorage();
}

QBRampController::QBRampController() { setup(); }

QBRampController::~QBRampController()
{
    // The observations go first, so no settings callback is registered any longer while the
    // transition is being stopped.
    m_observations.clear();
    if (m_transition) m_transition->stopTransition();
}

void QBRampController::setup()
{
    auto& defaults = platform::Defaults::standard();
    const platform::Value duration = defaults.objectForKey(kDurationSetting);
    // Must come before the transition is made, because setTransitionClassName copies this value
    // into it. Testing for a missing value, not for zero, keeps a stored 0 distinct from the
    // default of 3 seconds.
    m_crossfadeDuration = duration.isNoneOrNull() ? kDefaultDuration : duration.toFloat();
    const std::string name = defaults.stringForKey(kNameSetting);
    setTransitionClassName(name.empty() ? kBaseTransition : name);
    // The settings are observed through callbacks that hold this controller weakly.
    const platform::Weak<QBRampController> weak(this);
    m_observations.push_back(defaults.observe(kDurationSetting, platform::Observe::newValue,
                                              [weak](const platform::Change& change) {
                                                  if (auto self = weak.lock()) self->setCrossfadeDuration(change.newValue.toFloat());
                                              }));
    m_observations.push_back(defaults.observe(kNameSetting, platform::Observe::newValue,
                                              [weak](const platform::Change& change) {
                                                  if (auto self = weak.lock()) self->setTransitionClassName(change.newValue.toString());
                                              }));
    m_observations.push_back(defaults.observe(kAutoSyncSetting, platform::Observe::newValue,
                                              [weak](const platform::Change& change) {
                                                  auto self = weak.lock();
                                                  // The transition can be null when even the base
                                                  // class could not be made. The flag is not stored
                                                  // here; a transition made later reads it from the
                                                  // settings itself.
                                                  if (self && self->m_transition)
                                                      self->m_transition->setShouldAutoSyncOnTransition(change.newValue.toBool());
                                              }));
}

void QBRampController::setModel(platform::Object* model)
{
    // Kept as well as passed on, because a transition made later needs the same model.
    m_model = platform::Weak<platform::Object>(model);
    if (m_transition) m_transition->setModel(model);
}

std::string QBRampController::transitionClassName() const { return m_transition ? m_transition->className() : std::string(); }

platform::Ref<DJTransition> QBRampController::transition() const { return m_transition; }

void QBRampController::setTransitionClassName(const std::string& name)
{
    // Choosing the current class again returns early, so a ramp in progress is not stopped by its
    // own replacement.
    if (m_transition && name == transitionClassName()) return;
    // Only the offered transitions, and the equaliser swap named by its class, may be made
    // from a name in the settings.
    static const std::vector<std::string> allowed = [] {
        std::vector<std::string> names = availableTransitions();
        names.emplace_back("DJEQTransition");
        return names;
    }();
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(name, allowed);
    // The cast gives null for a class that is not a DJTransition, so that case takes the same path
    // as an unknown name.
    platform::Ref<DJTransition> made = info ? platform::dynamicRefCast<DJTransition>(info->create()) : nullptr;
    if (!made) {
        platform::log("No transition class named %@ found", name);
        // Falls back only while there is no transition at all, as during setup. An unknown "X"
        // then retries with "DJTransition"; if that fails too, the name test ends the recursion
        // and the transition stays null, which the other methods check for.
        if (!m_transition && name != kBaseTransition) setTransitionClassName(kBaseTransition);
        return;
    }
    // The old transition is stopped only once its replacement exists, so a failed change leaves a
    // running ramp alone.
    if (m_transition) m_transition->stopTransition();
    made->setCrossfadeDuration(m_crossfadeDuration);
    made->setShouldAutoSyncOnTransition(platform::Defaults::standard().boolForKey(kAutoSyncSetting));
    if (const platform::Ref<platform::Object> model = m_model.lock()) made->setModel(model.get());
    m_transition = std::move(made);
}

float QBRampController::crossfadeDuration() const
{
    return m_transition ? static_cast<float>(m_transition->crossfadeDuration()) : m_crossfadeDuration;
}

void QBRampController::setCrossfadeDuration(float seconds)
{
    m_crossfadeDuration = seconds;
    if (m_transition) m_transition->setCrossfadeDuration(seconds);
}

bool QBRampController::isRamping() const { return m_transition && m_transition->isAnimating(); }

bool QBRampController::isRampingIn(std::int32_t direction) const
{
    // Compares the direction too, so a request for the opposite way during a ramp is still passed
    // on.
    return isRamping() && m_transition->crossfadeDirection() == direction;
}

void QBRampController::crossfadeRight()
{
    if (!m_transition || isRampingIn(DJTransition::kRight)) return;
    // Already at or beyond the right end, there is nothing left to sweep. The left version mirrors
    // this with the comparison reversed.
    if (m_transition->currentCrossfadePosition() >= m_transition->endValueForDirection(DJTransition::kRight)) return;
    m_transition->crossfadeRight();
}

void QBRampController::crossfadeLeft()
{
    if (!m_transition || isRampingIn(DJTransition::kLeft)) return;
    if (m_transition->currentCrossfadePosition() <= m_transition->endValueForDirection(DJTransition::kLeft)) return;
    m_transition->crossfadeLeft();
}

void QBRampController::crossfadeMid()
{
    if (!m_transition || isRampingIn(DJTransition::kMid)) return;
    // Unlike left and right, no position is tested, so a request made while standing in the middle
    // still reaches the transition.
    m_transition->crossfadeMid();
}

void QBRampController::stopRamping()
{
    if (m_transition) m_transition->stopTransition();
}

std::vector<std::string> QBRampController::availableTransitionNamesLocalized() const
{
    std::vector<std::string> names;
    for (const std::string& name : availableTransitions()) {
        std::string text = platform::LocalizedStrings::main().localizedString(name);
        if (text.empty()) {
            platform::log("Warning: couldn't find localized name for transition: %@", name);
            // A skipped name shortens the result, so its positions match those of
            // availableTransitions only when every name has a text.
            continue;
        }
        names.push_back(std::move(text));
    }
    return names;
}

std::int32_t QBRampController::indexOfTransition(const std::string& name)
{
    const auto& names = availableTransitions();
    const auto found = std::find(names.begin(), names.end(), name);
    // "DJEchoTransition" gives 2, while "DJEQTransition" gives −1: setTransitionClassName accepts
    // it, but it is not in the offered list.
    return found == names.end() ? -1 : static_cast<std::int32_t>(found - names.begin());
}

std::string QBRampController::currentSelectedTransition() const
{
    // Reads the stored choice, not the live object, so it is empty when nothing is stored even
    // though the base transition is in use.
    return platform::Defaults::standard().stringForKey(kNameSetting);
}

void QBRampController::selectNewTransition(const std::string& name)
{
    // The live transition changes through the observer on this key, not here.
    platform::Defaults::standard().setObjectForKey(platform::Value(name), kNameSetting);
}

void QBRampController::selectTransition(bool next)
{
    const std::string current = currentSelectedTransition();
    // With no stored name, or one outside the offered list, there is no place to step from and the
    // selection stays as it is.
    if (current.empty()) return;
    const std::int32_t index = indexOfTransition(current);
    if (index < 0) {
        platform::log("transition no found");
        platform::log("next or previous transition not found");
        return;
    }
    const auto count = static_cast<std::int32_t>(availableTransitions().size());
    std::int32_t target = index + (next ? 1 : -1);
    // Handled before the modulo because −1 % 6 is −1 in C++. With six names, previous from 0 gives
    // −1 and then 5; next from 5 gives 6 and then 0.
    if (target < 0) target = count - 1;
    target %= count;
    selectNewTransition(availableTransitions()[static_cast<std::size_t>(target)]);
}
