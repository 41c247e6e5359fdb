/*
 * Holds a transition type and steps it forwards or backwards through a fixed, unsorted list, with
 * each step going through `setType` so that observers are told.
 */
#include "Classes/core/VideoTransition.h"

#include <algorithm>

const platform::ClassInfo& VideoTransition::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VideoTransition>("VideoTransition", platform::Object::staticClassInfo())
            .property(kType, &VideoTransition::type, &VideoTransition::setType);
    return info;
}

QB_REGISTER_CLASS(VideoTransition);

const std::array<std::int32_t, 7>& VideoTransition::availableTypes()
{
    // Stepping follows position here, not numeric order: after 7 comes 3. Type 1 is not listed.
    static const std::array<std::int32_t, 7> types{0, 7, 3, 5, 4, 6, 2};
    return types;
}

void VideoTransition::setType(std::int32_t type)
{
    const platform::ChangeNotice notice(*this, kType);
    m_type = type;
}

void VideoTransition::nextType()
{
    const auto& types = availableTypes();
    const auto at = std::find(types.begin(), types.end(), m_type);
    // The last entry, 2, wraps to 0. `setType` accepts any number, so the current type may also be
    // missing from the list.
    if (at == types.end() || at + 1 == types.end()) setType(types.front());
    else setType(*(at + 1));
}

void VideoTransition::prevType()
{
    const auto& types = availableTypes();
    const auto at = std::find(types.begin(), types.end(), m_type);
    // This must be tested before stepping back: for an unlisted type such as 1, `at - 1` would
    // give the last entry, 2, instead of the first, 0.
    if (at == types.end()) setType(types.front());
    else if (at == types.begin()) setType(types.back());
    else setType(*(at - 1));
}
