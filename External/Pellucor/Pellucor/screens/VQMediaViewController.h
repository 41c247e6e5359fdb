#pragma once
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <optional>
#include <string>

/// The base of every library screen: whether the library shows in a popover (display mode 0)
/// or full screen (1), and a saved state kept as a keyed archive in the user defaults under one
/// key per screen, written when the screen leaves and when the application resigns active, and
/// read when the screen asks. Main thread.
class VQMediaViewController : public platform::ViewController {
    QB_OBJECT(VQMediaViewController)
public:
    VQMediaViewController() = default;
    ~VQMediaViewController() override;

    /// Builds the archive through `saveState` and stores it, or removes the stored one when
    /// `saveState` answers false.
    void initiateSaveState();
    /// Hands the stored archive to `restoreState`: an empty one when nothing is stored or when
    /// the stored bytes do not read (which is logged once a time and dropped).
    void initiateRestoreState();
    /// Writes the screen's keys; true to have them stored. The base writes nothing and answers false.
    virtual bool saveState(platform::StateArchive& archive) { return false; }
    virtual void restoreState(const platform::StateArchive& archive) {}
    /// Arranges the child views for the current traits: after loading (true) and after a change
    /// of width class (false). The base does nothing.
    virtual void layoutViews(bool viewDidLoad) {}

    /// Shows the songs of `artist` (a song or an artist's collection), or of `album` (an
    /// album's collection), where a screen lists them; the base shows nothing.
    virtual void showArtist(const platform::Ref<platform::Object>& artist) {}
    virtual void showAlbum(const platform::Ref<platform::Object>& album) {}

    std::int32_t displayMode() const noexcept { return _displayMode; }
    virtual void setDisplayMode(std::int32_t mode) { _displayMode = mode; }
    /// The user-defaults key of the saved state; none for "<class name> - <title>".
    const std::optional<std::string>& statePersistenceKey() const noexcept { return _statePersistenceKey; }
    void setStatePersistenceKey(std::optional<std::string> key) { _statePersistenceKey = std::move(key); }
    std::string stateKey();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;

private:
    std::int32_t _displayMode = 0;
    std::optional<std::string> _statePersistenceKey;
    platform::NotificationCenter::Token _resignActive;
};
