/*
 * Lays temporary values over stored settings and takes them away again, whatever order the users
 * leave in. apply() numbers a user, appends its value to the list of each key it names and returns
 * a Lease; ending the lease leads to end(), which removes that user's entries and writes what
 * should now hold. The layer's changes to the settings go through write(), whose flag lets the
 * observers tell them from changes made elsewhere.
 */
#include "Classes/midi/QBMidiUserDefaultOverrides.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"

#include <algorithm>
#include <utility>

QBMidiUserDefaultOverrides::Lease::Lease(Lease&& other) noexcept
    : m_layer(std::exchange(other.m_layer, nullptr)), m_user(other.m_user)
{
}

QBMidiUserDefaultOverrides::Lease& QBMidiUserDefaultOverrides::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        end();
        m_layer = std::exchange(other.m_layer, nullptr);
        m_user = other.m_user;
    }
    return *this;
}

QBMidiUserDefaultOverrides::Lease::~Lease()
{
    end();
}

void QBMidiUserDefaultOverrides::Lease::end()
{
    // The pointer is cleared before the call, so a second end(), or the destructor after one, does
    // nothing.
    if (QBMidiUserDefaultOverrides* layer = std::exchange(m_layer, nullptr)) layer->end(m_user);
}

QBMidiUserDefaultOverrides& QBMidiUserDefaultOverrides::shared()
{
    QB_ASSERT_MAIN_THREAD();
    static QBMidiUserDefaultOverrides* const layer = new QBMidiUserDefaultOverrides(platform::Defaults::standard());
    return *layer;   // lives as long as the settings it lies over
}

QBMidiUserDefaultOverrides::QBMidiUserDefaultOverrides(platform::Defaults& defaults) : m_defaults(defaults) {}

QBMidiUserDefaultOverrides::Lease QBMidiUserDefaultOverrides::apply(const platform::ValueDictionary& overrides)
{
    const std::uint64_t user = m_nextUser++;
    for (const auto& [key, value] : overrides) {
        auto [entry, first] = m_keys.try_emplace(key);
        Layered& layered = entry->second;
        if (first) {
            layered.before = m_defaults.objectForKey(key);
            // A change that is not the layer's own is the user's.
            layered.observation = m_defaults.observe(key, platform::Observe::none, [this, key = key](const platform::Change&) {
                if (m_writing) return;
                if (const auto it = m_keys.find(key); it != m_keys.end()) it->second.changedByUser = true;
            });
        }
        // The entry is listed even if the user has changed the key, because the key's record must
        // last until its final lease ends.
        layered.users.emplace_back(user, value);
        if (!layered.changedByUser) write(key, value);
    }
    return Lease(*this, user);
}

std::size_t QBMidiUserDefaultOverrides::userCount(const std::string& key) const
{
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? 0 : it->second.users.size();
}

void QBMidiUserDefaultOverrides::end(std::uint64_t user)
{
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        Layered& layered = it->second;
        const auto own = std::find_if(layered.users.begin(), layered.users.end(), [user](const auto& entry) { return entry.first == user; });
        if (own == layered.users.end()) {
            ++it;
            continue;
        }
        const bool wasInEffect = own + 1 == layered.users.end();
        layered.users.erase(own);
        if (!layered.users.empty()) {
            // With users 1 and 2 on a key, ending 1 writes nothing, as 2 stays in effect; ending 2
            // first writes 1's value.
            if (wasInEffect && !layered.changedByUser) write(it->first, layered.users.back().second);
            ++it;
            continue;
        }
        if (!layered.changedByUser) write(it->first, layered.before);
        // Erasing drops the observation and the changedByUser mark too, so the next apply() of
        // this key records a new starting value.
        it = m_keys.erase(it);
    }
}

void QBMidiUserDefaultOverrides::write(const std::string& key, const platform::Value& value)
{
    // The flag covers only notifications delivered before the call below returns.
    m_writing = true;
    if (value.isNone()) m_defaults.removeObjectForKey(key);
    else m_defaults.setObjectForKey(value, key);
    m_writing = false;
}
