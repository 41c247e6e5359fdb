#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Defaults;
}

/// Settings that a controller's node or sender overrides while it is attached, as a layer over
/// the user's settings: each user's overrides hold until it stops, the newest user's value of a
/// key in effect; when the last user of a key stops, the value from before the first one comes
/// back. A value the user sets meanwhile stays the user's: nothing is put back over it. Main thread.
class QBMidiUserDefaultOverrides {
public:
    /// One user's overrides; they end when it goes.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        /// Ends the overrides now.
        void end();
        bool active() const noexcept { return m_layer != nullptr; }

    private:
        friend class QBMidiUserDefaultOverrides;
        Lease(QBMidiUserDefaultOverrides& layer, std::uint64_t user) : m_layer(&layer), m_user(user) {}
        QBMidiUserDefaultOverrides* m_layer = nullptr;
        std::uint64_t m_user = 0;
    };

    /// The layer over the program's settings.
    static QBMidiUserDefaultOverrides& shared();
    /// A layer over `defaults`, which must outlive it; its leases must not outlive it.
    explicit QBMidiUserDefaultOverrides(platform::Defaults& defaults);
    QBMidiUserDefaultOverrides(const QBMidiUserDefaultOverrides&) = delete;
    QBMidiUserDefaultOverrides& operator=(const QBMidiUserDefaultOverrides&) = delete;

    /// Puts `overrides` (setting key to value) into effect until the lease ends.
    [[nodiscard]] Lease apply(const platform::ValueDictionary& overrides);
    /// How many users override `key` now.
    std::size_t userCount(const std::string& key) const;

private:
    struct Layered {
        platform::Value before;                                    // in effect before the first user
        std::vector<std::pair<std::uint64_t, platform::Value>> users;   // oldest first
        bool changedByUser = false;
        platform::Observation observation;
    };
    void end(std::uint64_t user);
    void write(const std::string& key, const platform::Value& value);

    platform::Defaults& m_defaults;
    std::map<std::string, Layered> m_keys;
    std::uint64_t m_nextUser = 1;
    bool m_writing = false;
};
