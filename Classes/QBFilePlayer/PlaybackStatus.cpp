/*
 * Compares two request records bit by bit: differing play and loop flags give 1 | 64 = 65, while a
 * different start frame with equal counters gives 0.
 */
#include "Classes/QBFilePlayer/PlaybackStatus.h"

std::uint32_t PlaybackStatus::changeMask(const PlaybackStatus& a, const PlaybackStatus& b) noexcept
{
    std::uint32_t mask = 0;
    if (a.mIsPlaying != b.mIsPlaying) mask |= kIsPlaying;
    if (a.mReverse != b.mReverse) mask |= kReverse;
    if (a.mChangeStartFrameFlag != b.mChangeStartFrameFlag) mask |= kChangeStartFrame;
    if (a.mChangeOffsetFlag != b.mChangeOffsetFlag) mask |= kChangeOffset;
    if (a.mUnloadFlag != b.mUnloadFlag) mask |= kUnload;
    if (a.mLooping != b.mLooping) mask |= kLooping;
    return mask;
}
