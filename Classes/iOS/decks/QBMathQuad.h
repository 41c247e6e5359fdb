#pragma once
#include "Platform/UI/Point.h"

/// Four plane points of a quadrilateral, in order. A plain value type; any thread.
class QBMathQuad {
public:
    QBMathQuad(platform::Point first, platform::Point second, platform::Point third, platform::Point forth)
        : m_first(first), m_second(second), m_third(third), m_forth(forth)
    {
    }

    platform::Point first() const noexcept { return m_first; }
    platform::Point second() const noexcept { return m_second; }
    platform::Point third() const noexcept { return m_third; }
    platform::Point forth() const noexcept { return m_forth; }

private:
    platform::Point m_first;
    platform::Point m_second;
    platform::Point m_third;
    platform::Point m_forth;
};
