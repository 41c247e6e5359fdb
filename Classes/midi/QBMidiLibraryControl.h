#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>

class Turntable;

/// What the control model's library node asks of the music library's screens: whether the
/// library shows, the browse steps of a hardware controller (the list's rows, its sections and
/// sources, back, the preview), loading the selected track and opening the track chooser for
/// a deck. The library screens implement it; the node reaches them only through it. Main thread.
class QBMidiLibraryControl {
public:
    virtual ~QBMidiLibraryControl() = default;

    virtual bool isShowingLibrary() const = 0;
    virtual void dismissLibrary() = 0;
    virtual void externalControlUp() = 0;
    virtual void externalControlDown() = 0;
    virtual void externalControlPreviousSection() = 0;
    virtual void externalControlNextSection() = 0;
    virtual void externalControlPreviousSource() = 0;
    virtual void externalControlNextSource() = 0;
    virtual void externalControlBack() = 0;
    virtual void externalControlTogglePreview() = 0;
    /// Loads the selected track onto `deck`; with none, onto the deck the library had in mind.
    virtual void externalControlSelectWithTurntable(platform::Ref<Turntable> deck) = 0;
    /// Opens the track chooser at deck `number`'s library button, for `deck` (none: the deck
    /// of that number).
    virtual void chooseTrack(std::int32_t number, platform::Ref<Turntable> deck) = 0;

    /// The library of the program, none until the screens install theirs; held weakly.
    static platform::WeakInterface<QBMidiLibraryControl>& shared();
};
