#pragma once

#include "Classes/iOS/kit/DJTThemeableButton.h"

#include <cstdint>

class QBMidiDeckCommands;

/// A deck's sync button. Alone it drives the deck node of the application's control model:
/// a press sends sync 127 (toggle and hold), the release 0. Connected to a peer that can sync
/// too, a tap offers the menu "Local" / "Remote" instead, whose actions travel the responder
/// chain. It is enabled while the deck can sync, or while connected with a tempo and a peer
/// that can. Main thread.
class DJTSyncButton : public DJTThemeableButton {
    QB_OBJECT(DJTSyncButton)
public:
    static inline const platform::Key kIsConnected{"isConnected"};
    static inline const platform::Key kCanSyncRemote{"canSyncRemote"};

    DJTSyncButton();
    explicit DJTSyncButton(platform::Rect frame);

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(std::int32_t number) { m_turntableNumber = number; }
    bool canSync() const noexcept { return m_canSync; }
    void setCanSync(bool canSync);
    float bpm() const noexcept { return m_bpm; }
    void setBpm(float bpm);
    bool isConnected() const noexcept { return m_isConnected; }
    void setIsConnected(bool connected) { m_isConnected = connected; }
    bool canSyncRemote() const noexcept { return m_canSyncRemote; }
    void setCanSyncRemote(bool canSyncRemote) { m_canSyncRemote = canSyncRemote; }
    std::int64_t menuArrowDirection() const noexcept { return m_menuArrowDirection; }
    void setMenuArrowDirection(std::int64_t direction) { m_menuArrowDirection = direction; }
    /// The deck node of decks 1 and 2, or null (no such deck, or no control model yet).
    QBMidiDeckCommands* midiTurntable() const;

    /// Takes "isConnected" and "canSyncRemote" from the observed object the owner registered.
    void observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object, const platform::Change& change,
                                void* context) override;

    void touchDown(platform::Control& sender);
    void touchUpInside(platform::Control& sender);
    void touchUpOutside(platform::Control& sender);

private:
    void addOwnTargets();
    void updateEnabled();
    void sendSync(float value) const;

    bool m_canSync = false;
    bool m_isConnected = false;
    bool m_canSyncRemote = false;
    std::int32_t m_turntableNumber = 0;
    float m_bpm = 0.0f;
    std::int64_t m_menuArrowDirection = 0;
};
