/*
 * Keeps the elapsed time as a base value plus the moment it was taken, so the running position is
 * computed on demand and needs no timer. Both setters read the running position first, then store
 * a new base, and tell the listeners last, so these see the new state.
 */
#include "Platform/Media/NowPlayingInfoCenter.h"

#include "Platform/Foundation/RunLoop.h"

#include <chrono>

namespace platform {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter()
{
    static auto* center = new NowPlayingInfoCenter();
    return *center;
}

void NowPlayingInfoCenter::setNowPlayingInfo(ValueDictionary info)
{
    // Runs before _info and _publishedAt change: it needs the old rate and the old base. New
    // entries without an elapsed time carry on from here; empty ones go back to 0.
    _elapsedBeforePublication = currentElapsedTime();
    _elapsedAtPublication = _elapsedBeforePublication;
    _info = std::move(info);
    if (const auto elapsed = _info.find(kElapsedPlaybackTime); elapsed != _info.end())
        _elapsedAtPublication = elapsed->second.toDouble();
    else if (_info.empty())
        _elapsedAtPublication = 0.0;
    _publishedAt = RunLoop::main().now();
    tell(Change::info);
}

void NowPlayingInfoCenter::setPlaybackState(PlaybackState state)
{
    if (state == _state) return;
    _elapsedAtPublication = currentElapsedTime();   // the clock stops or starts from here
    _publishedAt = RunLoop::main().now();
    _state = state;
    tell(Change::state);
}

double NowPlayingInfoCenter::currentElapsedTime() const
{
    if (_state != PlaybackState::playing) return _elapsedAtPublication;
    const auto rate = _info.find(kPlaybackRate);
    const double speed = rate != _info.end() ? rate->second.toDouble() : 1.0;
    const double since = std::chrono::duration<double>(RunLoop::main().now() - _publishedAt).count();
    // Published at 30 s with rate 2, this gives 40 five seconds later.
    return _elapsedAtPublication + speed * since;
}

std::uint64_t NowPlayingInfoCenter::addListener(Listener listener)
{
    _listeners.emplace_back(_nextListener, std::move(listener));
    return _nextListener++;
}

void NowPlayingInfoCenter::removeListener(std::uint64_t number)
{
    std::erase_if(_listeners, [number](const auto& entry) { return entry.first == number; });
}

void NowPlayingInfoCenter::tell(Change change)
{
    // A copy, so a listener may add or remove listeners without upsetting the loop; one removed
    // meanwhile is still called this round.
    const auto listeners = _listeners;
    for (const auto& [number, listener] : listeners) listener(change);
}

}  // namespace platform
