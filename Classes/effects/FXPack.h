#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <vector>

/// A named group of effect types that the effects panel shows together and that a slot steps
/// through. Immutable once made; shared by the pack manager for the life of the process.
/// Main thread.
class FXPack : public platform::Object {
    QB_OBJECT(FXPack)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kIconName{"iconName"};
    static inline const platform::Key kKind{"kind"};
    static inline const platform::Key kTypes{"types"};

    FXPack() = default;
    FXPack(std::string name, std::string iconName, std::int64_t kind, std::vector<std::string> types);

    /// A pack of `types` in display order; `kind` groups packs for stepping.
    static platform::Ref<FXPack> packWithName(std::string name, std::string iconName, std::int64_t kind,
                                              std::vector<std::string> types);

    /// The name shown to the user.
    const std::string& name() const noexcept { return m_name; }
    /// The name of the pack's image in the bundle.
    const std::string& iconName() const noexcept { return m_iconName; }
    std::int64_t kind() const noexcept { return m_kind; }
    /// The effect type names, in display order.
    const std::vector<std::string>& types() const noexcept { return m_types; }
    /// The types as a value array, for access by name.
    platform::ValueArray typesValue() const;

private:
    std::string m_name;
    std::string m_iconName;
    std::int64_t m_kind = 0;
    std::vector<std::string> m_types;
};
