#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <string>

/// One sampler pad: its sample file, colour, volume, loading state and play state. A play
/// request made while the file is still loading is held until loading succeeds. Owned by the
/// `Sampler`; main thread.
class SamplePlayer : public platform::Object {
    QB_OBJECT(SamplePlayer)
public:
    static inline const platform::Key kNumber{"number"};
    static inline const platform::Key kFileURL{"fileURL"};
    static inline const platform::Key kFilePath{"filePath"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kColorIndex{"colorIndex"};
    static inline const platform::Key kLoadingStatus{"loadingStatus"};
    static inline const platform::Key kLoadingSuccess{"loadingSuccess"};
    static inline const platform::Key kPlaying{"playing"};
    static inline const platform::Key kLooping{"looping"};
    static inline const platform::Key kStartPosition{"startPosition"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kVolume{"volume"};
    static inline const platform::Key kAudioTimeDelegate{"audioTimeDelegate"};
    static inline const platform::Key kCurrentAudioTime{"currentAudioTime"};
    static inline const platform::Key kHoldToPlay{"holdToPlay"};

    /// The loading states of `loadingStatus`.
    enum LoadingStatus : std::int32_t { notLoaded = 0, failed = 1, loaded = 2 };

    SamplePlayer() = default;
    explicit SamplePlayer(std::int32_t number);

    std::int32_t number() const { return m_number; }
    const platform::URL& fileURL() const { return m_fileURL; }
    /// Stops the pad, marks it not loaded and stores the URL.
    void setFileURL(platform::URL url);
    /// A path relative to the bundle's resources for a built-in sample, else the absolute path.
    std::string filePath() const;
    /// An empty path empties the pad; a relative path is taken inside the bundle's resources;
    /// an absolute path that no longer exists is looked for by name in Documents.
    void setFilePath(const std::string& path);
    /// The file name without its extension.
    std::string name() const;
    std::int64_t colorIndex() const { return m_colorIndex; }
    void setColorIndex(std::int64_t index);
    std::int32_t loadingStatus() const { return m_loadingStatus; }
    /// Announced as `loadingSuccess`; a held play request is carried out once loaded.
    void setLoadingStatus(std::int32_t status);
    bool loadingSuccess() const { return m_loadingStatus == loaded; }
    bool playing() const { return m_playing; }
    /// Held while loading, carried out when loaded, dropped when loading failed.
    void setPlaying(bool playing);
    bool looping() const { return m_looping; }
    void setLooping(bool looping);
    float startPosition() const { return m_startPosition; }
    void setStartPosition(float seconds);
    float duration() const { return m_duration; }
    void setDuration(float seconds);
    float volume() const { return m_volume; }
    void setVolume(float volume);
    platform::Ref<platform::Object> audioTimeDelegate() const { return m_audioTimeDelegate.lock(); }
    /// Not retained.
    void setAudioTimeDelegate(platform::Ref<platform::Object> delegate);
    /// Seconds, from the delegate's "currentTimeInSeconds"; 0 without a delegate.
    float currentAudioTime() const;
    /// Kept in the settings under "DJSamplePlayer%luHold".
    bool holdToPlay() const;
    void setHoldToPlay(bool hold);
    /// Stops the pad, clears looping and the duration.
    void reset();

    platform::Value valueForUndefinedKey(const platform::Key& key) override;
    void setValueForUndefinedKey(const platform::Value& value, const platform::Key& key) override;

private:
    std::string holdToPlayKey() const;

    std::int32_t m_number = 0;
    platform::URL m_fileURL;
    std::int64_t m_colorIndex = 0;
    std::int32_t m_loadingStatus = notLoaded;
    bool m_pendingPlayRequest = false;
    bool m_playing = false;
    bool m_looping = false;
    float m_startPosition = 0.0f;
    float m_duration = 0.0f;
    float m_volume = 1.0f;
    platform::Weak<platform::Object> m_audioTimeDelegate;
};
