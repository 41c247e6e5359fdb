#pragma once
#include "Classes/midi/QBMidiLibraryControl.h"
#include "Platform/Foundation/Object.h"

/// The music library as the control model's library node drives it: each step goes to the
/// application's media library (`DJTPellucor`); the track chooser opens at the deck's library
/// button of the root screen, for every media type. Main thread.
class DJTPellucorMidiControl final : public platform::Object, public QBMidiLibraryControl {
    QB_OBJECT(DJTPellucorMidiControl)
public:
    /// Makes the one instance, installs it as the program's library and keeps it for the process.
    static void install();

    bool isShowingLibrary() const override;
    void dismissLibrary() override;
    void externalControlUp() override;
    void externalControlDown() override;
    void externalControlPreviousSection() override;
    void externalControlNextSection() override;
    void externalControlPreviousSource() override;
    void externalControlNextSource() override;
    void externalControlBack() override;
    void externalControlTogglePreview() override;
    void externalControlSelectWithTurntable(platform::Ref<Turntable> deck) override;
    void chooseTrack(std::int32_t number, platform::Ref<Turntable> deck) override;
};
