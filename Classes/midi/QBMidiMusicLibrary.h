#pragma once
#include "Classes/midi/QBMidiLibraryControl.h"
#include "Classes/midi/QBMidiModelNode.h"

#include <cstdint>

class DJModel;
class Turntable;

/// The library node of a control model: a controller browses the music library without the
/// screen: the list's rows by held buttons (with accelerating repeat), by encoder or by a
/// spring-loaded slider whose distance from the centre sets the speed; sections and sources;
/// back and the preview; showing and hiding the library; and loading the selected track onto
/// a deck (a load key held a second hides the library instead). It drives the library through
/// `QBMidiLibraryControl`: the program's, or one set for this node. Main thread.
class QBMidiMusicLibrary final : public QBMidiModelNode {
    QB_OBJECT(QBMidiMusicLibrary)
public:
    static inline const platform::Key kIsShowingLibrary{"isShowingLibrary"};
    /// A load key held this long hides the library and loads nothing.
    static constexpr platform::Duration kDismissDelay = std::chrono::seconds(1);

    QBMidiMusicLibrary(QBMidiModel* parent, DJModel& model);
    ~QBMidiMusicLibrary() override;

    /// Drives `library` instead of the program's.
    void setLibraryControl(platform::WeakInterface<QBMidiLibraryControl> library);
    bool isShowingLibrary() const;

    /// A quick press and release of `deck`'s load key: the deck views' "choose a track".
    void loadOnTurntable(Turntable& deck);
    /// Opens the track chooser for the inactive deck unless the library shows.
    void presentLibrary();
    void dismissLibrary();
    /// The load key of `deck` (none: the deck the library picks) set to `value`: a short press
    /// loads the selected track, or opens the chooser while the library is hidden.
    void load(double value, Turntable* deck);

    std::vector<std::string> controlKeys() const override;

private:
    using Table = QBMidiKeyTable<QBMidiMusicLibrary>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    platform::WeakInterface<QBMidiLibraryControl>::Pinned library() const;
    /// One row up (`direction` 1) or down.
    void step(int direction);
    void navigate(int direction, double value);
    bool acceleratingTick(int direction);
    void slider(double value);
    /// `steps` signed steps, at most 4 either way: `plus` for each positive one, `minus` else.
    void rotate(double steps, void (QBMidiLibraryControl::*plus)(), void (QBMidiLibraryControl::*minus)());

    DJModel& m_model;
    platform::WeakInterface<QBMidiLibraryControl> m_library;
    bool m_ownLibrary = false;
    std::int32_t m_increment = 0;   // ticks of a held up or down key so far
};
