#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QBMidiModel;

/// The keys of one node class: each name leads to a setter taking the control value and an
/// argument fixed at registration (a cue number, a channel), so families of keys share one
/// setter. Made once per class; read without building strings.
template <class Node>
class QBMidiKeyTable {
public:
    using Setter = void (*)(Node& node, double value, int argument);
    struct Entry {
        Setter set = nullptr;
        int argument = 0;
    };

    QBMidiKeyTable& add(std::string name, Setter set, int argument = 0)
    {
        m_names.push_back(std::move(name));
        m_entries.emplace(std::string_view(m_names.back()), Entry{set, argument});
        return *this;
    }
    /// `pattern` with "%d" replaced by each number from `first` to `last`, the number as argument.
    QBMidiKeyTable& addFamily(std::string_view pattern, int first, int last, Setter set)
    {
        const auto at = pattern.find("%d");
        for (int n = first; n <= last; ++n)
            add(std::string(pattern.substr(0, at)) + std::to_string(n) + std::string(pattern.substr(at + 2)), set, n);
        return *this;
    }
    const Entry* find(std::string_view key) const
    {
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    const std::deque<std::string>& names() const noexcept { return m_names; }

private:
    std::deque<std::string> m_names;  // a deque keeps the names where the views point
    std::unordered_map<std::string_view, Entry> m_entries;
};

/// What every node of the control model shares: control values set by key (a press is 127, a
/// release 0), the log line and no change for a key the node lacks, the timers of held keys and
/// delayed actions by name (all cancelled when the node goes, so nothing fires on a freed
/// node), and the link to the model that owns it. Main thread.
class QBMidiModelNode : public platform::Object {
    QB_OBJECT(QBMidiModelNode)
public:
    /// A held plus/minus key steps at the press, again 0.5 s later, then every 0.1 s.
    static constexpr platform::Duration kRepeatDelay = std::chrono::milliseconds(500);
    static constexpr platform::Duration kRepeatInterval = std::chrono::milliseconds(100);

    ~QBMidiModelNode() override;

    /// The owning model; null for a node without one.
    QBMidiModel* parentMidiModel() const noexcept { return m_parentMidiModel; }

    /// Sets the control value `value` on `key`; a key the node lacks logs one line and changes
    /// nothing. Whether the node had the key.
    bool setControlValue(std::string_view key, double value);
    /// Whether the node answers `key` with a control action.
    bool hasControlKey(std::string_view key) const;
    /// Every control key the node declares.
    virtual std::vector<std::string> controlKeys() const = 0;
    /// Whether `value` may be set on `key` now: the node's own check of a key that applies only
    /// in some states; every other key passes.
    virtual bool validateControlValue(std::string_view key, double value) const { return true; }
    /// 127 and then 0 on `key`: a whole press.
    void triggerAction(std::string_view key);
    void triggerAction(std::string_view key, bool keyDown) { setControlValue(key, keyDown ? 127.0 : 0.0); }

    // Key-value coding: a control key takes the value's number; other keys go to properties.
    void setValueForKey(const platform::Value& value, const platform::Key& key) override;
    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

    /// How many timers the node keeps running (held keys, delayed actions).
    std::size_t runningTimerCount() const;

protected:
    explicit QBMidiModelNode(QBMidiModel* parent) : m_parentMidiModel(parent) {}

    /// Runs the class's own setter of `key`; false when it has none.
    virtual bool performControlKey(std::string_view key, double value) = 0;

    /// A held key with a repeated step under `timerKey`: on a press (`value` 127) `step` runs at
    /// once, 0.5 s later and then every 0.1 s, until it answers false (the bound is reached)
    /// or the key is released. A release stops the repetition only when it started with the
    /// same `delta`, so the release of the opposite key of a pair leaves it running.
    void repeatWhileHeld(const std::string& timerKey, double value, double delta, std::function<bool()> step);
    /// Runs `action` once `delay` from now under `timerKey`, replacing what ran there.
    void scheduleOnce(const std::string& timerKey, platform::Duration delay, std::function<void()> action);
    /// A repeating timer under `timerKey` (replacing what ran there); `tick` answers false to stop.
    void scheduleRepeating(const std::string& timerKey, platform::Duration interval, std::function<bool()> tick);
    /// Moves the next firing of the timer under `timerKey`; false when none runs there.
    bool moveTimer(const std::string& timerKey, platform::Duration fromNow);
    /// When the timer under `timerKey` fires next; none when none runs there.
    std::optional<platform::MonotonicTime> timerFireDate(const std::string& timerKey) const;
    /// Gives the timer under `timerKey` its next firing at `date`; false when none runs there.
    bool setTimerFireDate(const std::string& timerKey, platform::MonotonicTime date);
    void cancelTimer(const std::string& timerKey);
    bool hasTimer(const std::string& timerKey) const;
    /// The delta a held key's repetition under `timerKey` started with, when one runs.
    std::optional<double> repeatDelta(const std::string& timerKey) const;
    void cancelAllTimers();

private:
    struct RunningTimer {
        std::shared_ptr<platform::Timer> timer;
        std::optional<double> delta;
    };
    RunningTimer* running(const std::string& timerKey);
    const RunningTimer* running(const std::string& timerKey) const;
    void store(const std::string& timerKey, std::shared_ptr<platform::Timer> timer, std::optional<double> delta);

    QBMidiModel* m_parentMidiModel;
    std::unordered_map<std::string, RunningTimer> m_keyDownTimers;
};

/// Whether a button key's value is a press: its integer part is 127; every other value is a release.
constexpr bool isPress(double value) noexcept { return value >= 127.0 && value < 128.0; }
