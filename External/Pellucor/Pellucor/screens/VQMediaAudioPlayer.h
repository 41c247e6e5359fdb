#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <string_view>

/// Posted with the player as object each time its state changes. Main thread.
inline constexpr std::string_view VQMediaAudioPlayerStateDidChangeNotification = "VQMediaAudioPlayerStateDidChangeNotification";

/// One preview request: what to play, from where, how long it is and whether to start at
/// once, and the screen that asked (held weakly). The base of the item kinds, which answer
/// where the audio is and how long it is from the object they stand for. Main thread.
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
    void setMediaObject(platform::Value object) { _mediaObject = std::move(object); }
    virtual platform::URL audioFileURL() const { return _audioFileURL; }
    /// Seconds, as known before loading.
    virtual double duration() const { return _duration; }
    bool playWhenLoaded() const noexcept { return _playWhenLoaded; }
    void setPlayWhenLoaded(bool play) noexcept { _playWhenLoaded = play; }
    /// The screen that made the item; null once it is gone.
    platform::Ref<platform::Object> source() const { return _source.lock(); }
    void setSource(platform::Object* source) { _source = platform::Weak<platform::Object>(source); }
    /// Whether the item plays the row object `object`.
    virtual bool isMediaObjectEqualTo(const platform::Object* object) const { return false; }

private:
    platform::Value _mediaObject;
    platform::URL _audioFileURL;
    double _duration = 0.0;
    bool _playWhenLoaded = false;
    platform::Weak<platform::Object> _source;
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
    /// Announces the state to observers of "state" and with the notification, also when it
    /// did not change.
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
    /// Seeks `seconds` on, stopping 0.1 s before the end; nothing with no duration.
    void scanForward(double seconds);
    /// Seeks `seconds` back (a time before the start is the installed player's to ignore);
    /// nothing with no duration.
    void scanBackward(double seconds);

protected:
    void setCurrentItem(platform::Ref<VQMediaAudioPlayerItem> item) { _currentItem = std::move(item); }

private:
    std::int32_t _state = kStateStopped;
    platform::Ref<VQMediaAudioPlayerItem> _currentItem;
};
