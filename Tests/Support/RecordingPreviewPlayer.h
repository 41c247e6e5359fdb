#pragma once
// A preview player for the list screens' tests: it takes what it is asked to load as its
// current item and counts the loads; it never plays.
#include "Pellucor/screens/VQMediaAudioPlayer.h"

namespace qbtest {

class RecordingPreviewPlayer : public VQMediaAudioPlayer {
public:
    int loads = 0;
    void loadItem(const platform::Ref<VQMediaAudioPlayerItem>& item) override
    {
        ++loads;
        setCurrentItem(item);
    }
    void unloadCurrentItem() override { setCurrentItem(nullptr); }
};

}  // namespace qbtest
