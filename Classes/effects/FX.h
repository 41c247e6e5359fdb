#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class FXPack;

/// One beat-synced effect slot of a deck: the effect type (an effect class name, empty for
/// none), whether it is switched on, its parameter and its wet/dry mix, and where stepping
/// takes its types from (the slot's pack or the favourites). The model side only; the deck's
/// effect container plays it through its bindings. Owned by its deck; main thread.
class FX : public platform::Object {
    QB_OBJECT(FX)
public:
    static inline const platform::Key kType{"type"};
    static inline const platform::Key kTypeSource{"typeSource"};
    static inline const platform::Key kEnabled{"enabled"};
    static inline const platform::Key kParameterValue{"parameterValue"};
    static inline const platform::Key kWetDryValue{"wetDryValue"};
    static inline const platform::Key kPack{"pack"};
    static inline const platform::Key kPackIndex{"packIndex"};
    static inline const platform::Key kTypeIndexInPack{"typeIndexInPack"};
    static inline const platform::Key kTypeIndex{"typeIndex"};
    static inline const platform::Key kDefaultParameterValue{"defaultParameterValue"};
    static inline const platform::Key kDefaultWetDryValue{"defaultWetDryValue"};

    /// The index of something not found in a list.
    static constexpr std::uint64_t kNotFound = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    /// The type sources: stepping through the slot's pack, or through the favourites.
    static constexpr std::int64_t kTypeSourcePack = 0;
    static constexpr std::int64_t kTypeSourceFavorites = 1;

    /// A disabled slot without a type, parameter 0, fully wet (1), stepping through its pack.
    FX() = default;

    const std::string& type() const noexcept { return m_type; }
    /// Stores the type (announcing the pack's change when it differs) and, in every case,
    /// re-sends enabled, parameter and wet/dry on a later pass of the main run loop, so that a
    /// wrapper the container builds for the type picks them up. A call made while a type
    /// change is being announced is ignored entirely.
    void setType(std::string type);
    /// 0 the slot's pack, any other value the favourites.
    std::int64_t typeSource() const noexcept { return m_typeSource; }
    void setTypeSource(std::int64_t source);
    bool enabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled);
    float parameterValue() const noexcept { return m_parameterValue; }
    void setParameterValue(float value);
    /// 0 dry to 1 wet.
    float wetDryValue() const noexcept { return m_wetDryValue; }
    void setWetDryValue(float value);

    /// The index of the first available pack holding the type; kNotFound when none does.
    std::uint64_t packIndex() const;
    /// The pack at packIndex(); the first available pack when no pack holds the type.
    platform::Ref<FXPack> pack() const;
    /// Chooses the first type of `pack` when it is another pack than the current one.
    void setPack(platform::Ref<FXPack> pack);
    /// The index of the type in pack()'s types; kNotFound when absent.
    std::uint64_t typeIndexInPack() const;
    /// The index of the type in the stepping list; kNotFound when absent or without a type.
    std::uint64_t typeIndex() const;
    /// Chooses entry `index` of the stepping list, wrapping around its ends; an index just
    /// beside kNotFound picks the first entry, all bits set the last. Nothing on an empty list.
    void setTypeIndex(std::uint64_t index);
    /// The next and previous type of the stepping list, wrapping around.
    void nextType();
    void prevType();
    /// The stepping list: the favourites when typeSource() is not 0, else the types of the
    /// packs of pack()'s kind.
    std::vector<std::string> steppingTypes() const;

    /// The effect class's knob default; 0.5 when the type names no effect class.
    float defaultParameterValue() const;
    /// The effect class's wet/dry default; 1 when the type names no effect class.
    float defaultWetDryValue() const;

    /// Re-sends parameter, wet/dry and enabled through their setters, in this order.
    void updateState();

private:
    std::string m_type;
    std::int64_t m_typeSource = kTypeSourcePack;
    float m_parameterValue = 0.0f;
    float m_wetDryValue = 1.0f;
    bool m_enabled = false;
    bool m_isChangingType = false;
};
