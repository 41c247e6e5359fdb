#pragma once
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/Foundation/NotificationCenter.h"

class QBAudioController;
class QBAudioFilePlayer;

/// Plays the library's previews through the audio controller's preview and recording player,
/// which sounds on the engine's own bus of the output matrix. Main thread.
class QBMediaPreviewPlayer : public VQMediaAudioPlayer {
    QB_OBJECT(QBMediaPreviewPlayer)
public:
    /// Over the shared audio controller.
    QBMediaPreviewPlayer();
    /// Over `controller` (which outlives the player).
    explicit QBMediaPreviewPlayer(platform::Ref<QBAudioController> controller);
    ~QBMediaPreviewPlayer() override;

    /// The player that plays, taken from the audio controller on first use; null without one.
    const platform::Ref<QBAudioFilePlayer>& audioPlayer();

    /// Loads the item's file (its own URL, else its track's asset); an item with neither is
    /// ignored. It plays once loaded when it asks to.
    void playItem(const platform::Ref<VQMediaAudioPlayerItem>& item) override;
    void loadItem(const platform::Ref<VQMediaAudioPlayerItem>& item) override { playItem(item); }
    void unloadCurrentItem() override;
    void stop() override;
    bool resume() override;
    double duration() const override;
    double currentTime() const override;
    void setTime(double seconds) override;

private:
    bool fileLoaded() const;
    void handlePlayerDidFinishLoading(const platform::Notification& notification);
    void handlePlayerDidFinishPlayback();

    platform::Ref<QBAudioController> _controller;
    platform::Ref<QBAudioFilePlayer> _player;
    platform::NotificationCenter::Token _loadingToken;
    platform::NotificationCenter::Token _playbackToken;
};
