#pragma once
#include "Classes/decks/ScratchableElement.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

class Turntable;

/// One deck as a ScratchableElement: every operation is one call on the deck. Made by the
/// control model's deck node when it first needs a scratching controller and handed to it.
/// Keeps the deck alive. Main thread, except the readings ScratchableElement marks.
class DJScratchableTurntable final : public platform::Object, public ScratchableElement {
    QB_OBJECT(DJScratchableTurntable)
public:
    explicit DJScratchableTurntable(Turntable& turntable);

    Turntable& turntable() const noexcept { return *m_turntable; }

    double currentTime() override;
    float currentAbsoluteAudioTime() override;
    float currentEndingSpeed() const override;
    float currentScratchingSpeed() const noexcept override;
    void setScratchingSpeed(float speed) override;
    void setIsHandOnTurntable(bool hand) override;
    bool isPlaying() const noexcept override;
    bool reverse() const noexcept override;
    bool looping() const noexcept override;
    void setReverse(bool reverse) override;
    bool songLoaded() const noexcept override;
    void setScratchingRateDelegate(platform::Ref<platform::Object> delegate) override;
    bool scratchAnimationMode() const noexcept override;
    float masterSpeed() const noexcept override;
    bool preservesPitch() const noexcept override;
    bool deckSlip() const override;
    void setSlipMode(bool slip) override;

private:
    platform::Ref<Turntable> m_turntable;
};
