#pragma once
#include "Platform/Foundation/Object.h"

#include <array>
#include <cstdint>

/// The kind of transition the video mixer plays between the two decks' pictures, as a type
/// number that controller commands step through. Owned by the mixer's video model; main thread.
class VideoTransition : public platform::Object {
    QB_OBJECT(VideoTransition)
public:
    static inline const platform::Key kType{"type"};

    /// The type numbers in stepping order.
    static const std::array<std::int32_t, 7>& availableTypes();

    std::int32_t type() const noexcept { return m_type; }
    void setType(std::int32_t type);
    /// Steps to the type after the current one, wrapping; a type not in the list steps to the first.
    void nextType();
    /// Steps to the type before the current one, wrapping; a type not in the list steps to the first.
    void prevType();

private:
    std::int32_t m_type = 0;
};
