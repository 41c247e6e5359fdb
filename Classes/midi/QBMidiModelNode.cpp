/*
 * Routes control values by key to the setter that a node class supplies through performControlKey,
 * and runs the named timers behind held keys and delayed actions. The map m_keyDownTimers has one
 * entry per name: store puts it in after cancelling the timer that had the name, and a timer's
 * callback takes its own entry out when it finishes. Two actions under one name therefore replace
 * each other. Lookups and changes of a firing date go through running, which treats an invalidated
 * timer as absent.
 */
#include "Classes/midi/QBMidiModelNode.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

const platform::ClassInfo& QBMidiModelNode::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiModelNode>("QBMidiModelNode", platform::Object::staticClassInfo());
    return info;
}

QBMidiModelNode::~QBMidiModelNode()
{
    // The subclass part is already destroyed here, so a step that used its members must not run
    // any more.
    cancelAllTimers();
}

bool QBMidiModelNode::setControlValue(std::string_view key, double value)
{
    if (performControlKey(key, value)) return true;
    platform::log("Warning: setting undefined key \"%@\" in %@", std::string(key), className());
    return false;
}

bool QBMidiModelNode::hasControlKey(std::string_view key) const
{
    const auto keys = controlKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Both halves are sent even when the first is refused, so a key the node lacks logs its warning
// twice.
void QBMidiModelNode::triggerAction(std::string_view key)
{
    setControlValue(key, 127.0);
    setControlValue(key, 0.0);
}

void QBMidiModelNode::setValueForKey(const platform::Value& value, const platform::Key& key)
{
    // A declared property wins over a control key of the same name. All other names go to
    // setControlValue, which logs an unknown one itself.
    if (classInfo().property(key)) {
        platform::Object::setValueForKey(value, key);
        return;
    }
    setControlValue(key.name(), value.toDouble());
}

platform::Value QBMidiModelNode::valueForUndefinedKey(const platform::Key& key)
{
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void QBMidiModelNode::setValueForUndefinedKey(const platform::Value&, const platform::Key& key)
{
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

std::size_t QBMidiModelNode::runningTimerCount() const
{
    std::size_t count = 0;
    for (const auto& [key, entry] : m_keyDownTimers) count += entry.timer && entry.timer->isValid() ? 1 : 0;
    return count;
}

QBMidiModelNode::RunningTimer* QBMidiModelNode::running(const std::string& timerKey)
{
    const auto it = m_keyDownTimers.find(timerKey);
    if (it == m_keyDownTimers.end() || !it->second.timer || !it->second.timer->isValid()) return nullptr;
    return &it->second;
}

const QBMidiModelNode::RunningTimer* QBMidiModelNode::running(const std::string& timerKey) const
{
    return const_cast<QBMidiModelNode*>(this)->running(timerKey);
}

void QBMidiModelNode::store(const std::string& timerKey, std::shared_ptr<platform::Timer> timer, std::optional<double> delta)
{
    // Assigning over the old entry would only release the node's reference. Cancelling invalidates
    // the old timer, so it cannot go on firing beside its successor.
    cancelTimer(timerKey);
    m_keyDownTimers[timerKey] = RunningTimer{std::move(timer), delta};
}

void QBMidiModelNode::repeatWhileHeld(const std::string& timerKey, double value, double delta, std::function<bool()> step)
{
    if (!isPress(value)) {
        // With a plus key of delta 1 held, pressing the minus key stores a repetition of delta -1
        // under the same name. Releasing plus then compares 1 with -1 and leaves the minus
        // repetition running.
        const RunningTimer* entry = running(timerKey);
        if (entry && entry->delta == delta) cancelTimer(timerKey);
        return;
    }
    // The timer holds the node weakly: a node that goes takes its repetitions with it.
    auto timer = platform::Timer::schedule<QBMidiModelNode>(
        *this, kRepeatInterval, platform::Repeats::yes,
        [timerKey, step = std::move(step)](QBMidiModelNode& node, platform::Timer& tick) {
            if (step()) return;
            tick.invalidate();
            // The entry is erased only while it still holds this very timer, because the step may
            // have stored a successor under the same name.
            const auto it = node.m_keyDownTimers.find(timerKey);
            if (it != node.m_keyDownTimers.end() && it->second.timer.get() == &tick) node.m_keyDownTimers.erase(it);
        });
    // Stored before it fires, so that a step answering false at the press finds its entry and
    // removes it.
    store(timerKey, timer, delta);
    timer->fire();
    // The first step may have ended the repetition, hence the check. Without the new date the
    // second step would follow after 0.1 s instead of 0.5 s.
    if (timer->isValid()) timer->setFireDate(platform::RunLoop::current().now() + kRepeatDelay);
}

void QBMidiModelNode::scheduleOnce(const std::string& timerKey, platform::Duration delay, std::function<void()> action)
{
    auto timer = platform::Timer::schedule<QBMidiModelNode>(
        *this, delay, platform::Repeats::no, [timerKey, action = std::move(action)](QBMidiModelNode& node, platform::Timer& tick) {
            // The entry goes before the action runs: inside the action hasTimer is false, and a
            // timer it schedules under the same name stays.
            const auto it = node.m_keyDownTimers.find(timerKey);
            if (it != node.m_keyDownTimers.end() && it->second.timer.get() == &tick) node.m_keyDownTimers.erase(it);
            action();
        });
    store(timerKey, std::move(timer), std::nullopt);
}

void QBMidiModelNode::scheduleRepeating(const std::string& timerKey, platform::Duration interval, std::function<bool()> tick)
{
    auto timer = platform::Timer::schedule<QBMidiModelNode>(
        *this, interval, platform::Repeats::yes, [timerKey, tick = std::move(tick)](QBMidiModelNode& node, platform::Timer& own) {
            // A tick may call scheduleRepeating under its own name. That invalidates this timer,
            // and answering true then leaves the new entry untouched.
            if (tick()) return;
            own.invalidate();
            const auto it = node.m_keyDownTimers.find(timerKey);
            if (it != node.m_keyDownTimers.end() && it->second.timer.get() == &own) node.m_keyDownTimers.erase(it);
        });
    store(timerKey, std::move(timer), std::nullopt);
}

bool QBMidiModelNode::moveTimer(const std::string& timerKey, platform::Duration fromNow)
{
    RunningTimer* entry = running(timerKey);
    if (!entry) return false;
    entry->timer->setFireDate(platform::RunLoop::current().now() + fromNow);
    return true;
}

std::optional<platform::MonotonicTime> QBMidiModelNode::timerFireDate(const std::string& timerKey) const
{
    const RunningTimer* entry = running(timerKey);
    return entry ? entry->timer->fireDate() : std::nullopt;
}

bool QBMidiModelNode::setTimerFireDate(const std::string& timerKey, platform::MonotonicTime date)
{
    RunningTimer* entry = running(timerKey);
    if (!entry) return false;
    entry->timer->setFireDate(date);
    return true;
}

void QBMidiModelNode::cancelTimer(const std::string& timerKey)
{
    const auto it = m_keyDownTimers.find(timerKey);
    if (it == m_keyDownTimers.end()) return;
    if (it->second.timer) it->second.timer->invalidate();
    m_keyDownTimers.erase(it);
}

bool QBMidiModelNode::hasTimer(const std::string& timerKey) const
{
    return running(timerKey) != nullptr;
}

std::optional<double> QBMidiModelNode::repeatDelta(const std::string& timerKey) const
{
    const RunningTimer* entry = running(timerKey);
    return entry ? entry->delta : std::nullopt;
}

void QBMidiModelNode::cancelAllTimers()
{
    // Clearing the map alone would release the timers without invalidating them.
    for (auto& [key, entry] : m_keyDownTimers)
        if (entry.timer) entry.timer->invalidate();
    m_keyDownTimers.clear();
}
