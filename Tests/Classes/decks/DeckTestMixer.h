/*
 * Keeps an audio and a video crossfader position plus one effect object, and publishes all three
 * through the class description so that key paths can reach them. Both setters make their write
 * under a change notice, which is how observers learn of a move. The position and the effect are
 * separate state: setting the crossfade does not touch the effect.
 */
#pragma once
#include "Classes/core/Effect.h"

#include "Platform/Foundation/Object.h"

namespace qbtest {

/// The crossfader of a model root, as the transition tests need it: "masterCrossfade" and
/// its control "masterCrossfadeEffect" (0 to 1), and the video crossfader.
class DeckTestMixer : public platform::Object {
    QB_OBJECT(DeckTestMixer)
public:
    float masterCrossfade() const { return _crossfade; }
    void setMasterCrossfade(float value)
    {
        // The notice is a local, so it lives until the setter returns and the assignment falls
        // inside its lifetime. Its string matches the property name registered in staticClassInfo.
        const platform::ChangeNotice notice(*this, "masterCrossfade");
        _crossfade = value;
    }
    platform::Ref<Effect> masterCrossfadeEffect() const { return _effect; }
    float masterVideoCrossfade() const { return _videoCrossfade; }
    void setMasterVideoCrossfade(float value)
    {
        const platform::ChangeNotice notice(*this, "masterVideoCrossfade");
        _videoCrossfade = value;
    }

private:
    float _crossfade = 0.5f;
    float _videoCrossfade = 0.5f;
    platform::Ref<Effect> _effect = Effect::effectWithName("Crossfader", Effect::Values{0.5f, 0.0f, 1.0f, 0.5f});
};

inline const platform::ClassInfo& DeckTestMixer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DeckTestMixer>("DeckTestMixer", platform::Object::staticClassInfo())
            .property("masterCrossfade", &DeckTestMixer::masterCrossfade, &DeckTestMixer::setMasterCrossfade)
            .readOnly("masterCrossfadeEffect", &DeckTestMixer::masterCrossfadeEffect)
            .property("masterVideoCrossfade", &DeckTestMixer::masterVideoCrossfade, &DeckTestMixer::setMasterVideoCrossfade);
    return info;
}

}  // namespace qbtest
