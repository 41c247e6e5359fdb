/*
 * Holds the one installed preview player and the behaviour its subclasses share: announcing state
 * changes and relative seeking. Seeks are worked out from duration and currentTime and end in
 * setTime, all virtual, so the installed subclass decides what they do.
 */
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace {

platform::Ref<VQMediaAudioPlayer>& sharedSlot()
{
    static platform::Ref<VQMediaAudioPlayer> slot;
    return slot;
}

}  // namespace

const platform::ClassInfo& VQMediaAudioPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaAudioPlayerItem>("VQMediaAudioPlayerItem", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaAudioPlayerItem);

const platform::ClassInfo& VQMediaAudioPlayer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaAudioPlayer>("VQMediaAudioPlayer", Object::staticClassInfo())
                                 .readOnly(kState, &VQMediaAudioPlayer::state);
    return info;
}

QB_REGISTER_CLASS(VQMediaAudioPlayer);

platform::Ref<VQMediaAudioPlayer> VQMediaAudioPlayer::sharedPlayer()
{
    return sharedSlot();
}

void VQMediaAudioPlayer::setSharedPlayer(platform::Ref<VQMediaAudioPlayer> player)
{
    sharedSlot() = std::move(player);
}

void VQMediaAudioPlayer::setState(std::int32_t state)
{
    // The will and did calls must enclose the assignment for observers of the key. The
    // notification goes out last, so its receivers already read the new state.
    willChangeValueForKey(kState);
    _state = state;
    didChangeValueForKey(kState);
    platform::NotificationCenter::defaultCenter().post(std::string(VQMediaAudioPlayerStateDidChangeNotification), this);
}

void VQMediaAudioPlayer::scanForward(double seconds)
{
    const double length = duration();
    if (length == 0.0) return;
    const double target = currentTime() + seconds;
    // With a length of 200 s, going 10 s on from 195 gives 205, which becomes 199.9.
    setTime(target > length ? length - 0.1 : target);
}

void VQMediaAudioPlayer::scanBackward(double seconds)
{
    if (duration() == 0.0) return;
    // Going 10 s back from 3 passes -7 on unclamped.
    setTime(currentTime() - seconds);
}
