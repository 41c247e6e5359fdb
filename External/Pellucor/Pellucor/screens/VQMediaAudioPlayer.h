#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string_view>

/// Posted with the player as object each time its state changes. Main thread.
inline constexpr std::string_view VQMediaAudioPlayerStateDidChangeNotification = "VQMediaAudioPlayerStateDidChangeNotification";

/// One preview request: what to play, from where, how long it is and whether to start at once.
class VQMediaAudioPlayerItem : public platform::Object {
    QB_OBJECT(VQMediaAudioPlayerItem)
public:
    VQMediaAudioPlayerItem() = default;
    VQMediaAudioPlayerItem(platform::Value mediaObject, platform::URL audioFileURL, double duration, bool playWhenLoaded)
        : _mediaObject(std::move(mediaObject)), _audioFileURL(std::move(audioFileURL)), _duration(duration),
          _playWhenLoaded(playWhenLoaded)
    {
    }

    const platform::Value& mediaObject() const noexcept { return _mediaObject; }
    const platform::URL& audioFileURL() const noexcept { return _audioFileURL; }
    /// Seconds.
    double duration() const noexcept { return _duration; }
    bool playWhenLoaded() const noexcept { return _playWhenLoaded; }

private:
    platform::Value _mediaObject;
    platform::URL _audioFileURL;
    double _duration = 0.0;
    bool _playWhenLoaded = false;
};

/// The framework's preview player: the state the preview bar shows and the one instance the
/// host installs. The base plays nothing; the host's subclass does. Main thread.
class VQMediaAudioPlayer : public platform::Object {
    QB_OBJECT(VQMediaAudioPlayer)
public:
    static inline const platform::Key kState{"state"};
    /// The states.
    static constexpr std::int32_t kStateLoading = 0;
    static constexpr std::int32_t kStatePaused = 1;
    static constexpr std::int32_t kStatePlaying = 2;
    static constexpr std::int32_t kStateStopped = 3;
    static constexpr std::int32_t kStatePlayedToEnd = 5;
    static constexpr std::int32_t kStateUnloaded = 6;

    VQMediaAudioPlayer() = default;
    ~VQMediaAudioPlayer() override = default;

    /// The installed player, or null.
    static platform::Ref<VQMediaAudioPlayer> sharedPlayer();
    /// Installs `player`, releasing the one before; null empties the slot.
    static void setSharedPlayer(platform::Ref<VQMediaAudioPlayer> player);

    std::int32_t state() const noexcept { return _state; }
    /// Announces every change to observers of "state" and with the notification.
    void setState(std::int32_t state);
    const platform::Ref<VQMediaAudioPlayerItem>& currentItem() const noexcept { return _currentItem; }

    virtual void playItem(const platform::Ref<VQMediaAudioPlayerItem>& item) {}
    virtual void loadItem(const platform::Ref<VQMediaAudioPlayerItem>& item) {}
    virtual void unloadCurrentItem() {}
    virtual void stop() {}
    virtual bool resume() { return false; }
    /// Seconds.
    virtual double duration() const { return 0.0; }
    virtual double currentTime() const { return 0.0; }
    virtual void setTime(double seconds) {}

protected:
    void setCurrentItem(platform::Ref<VQMediaAudioPlayerItem> item) { _currentItem = std::move(item); }

private:
    std::int32_t _state = kStateStopped;
    platform::Ref<VQMediaAudioPlayerItem> _currentItem;
};
