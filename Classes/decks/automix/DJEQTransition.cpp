/*
 * Adds equaliser ramps for both decks to the crossfade's animation before the base class adds its
 * own parameters. In each band the leaving deck falls from its current value to its minimum while
 * the incoming deck rises from its minimum to its current value, both addressed by key paths from
 * the model.
 */
#include "Classes/decks/automix/DJEQTransition.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/Log.h"

namespace {

// `in` and `out` bound the band's window as fractions of the run: in a 3 s run the bass moves
// during the first 0.6 s.
struct Band {
    const char* name;
    float in;
    float out;
};
// The bass goes first, then the mids, then the highs.
constexpr Band kBands[] = {{"lowEQ", 0.0f, 0.2f}, {"midEQ", 0.2f, 0.4f}, {"highEQ", 0.4f, 0.6f}};

}  // namespace

const platform::ClassInfo& DJEQTransition::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJEQTransition>("DJEQTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJEQTransition);

void DJEQTransition::addSwap(DJAnimation& animation, std::int32_t direction)
{
    const auto leaving = leavingTurntable(direction);
    const auto incoming = incomingTurntable(direction);
    // A swap needs both decks; without them nothing is added and the run stays a plain crossfade.
    if (!leaving || !incoming) return;
    const auto root = model();
    for (const Band& band : kBands) {
        for (const auto& [deck, isLeaving] : {std::pair{leaving, true}, std::pair{incoming, false}}) {
            const std::string prefix = platform::format("turntable%d.effects.%@.", deck->turntableNumber(), band.name);
            // Read while the animation is being built, so the incoming band rises to where it
            // stood at that moment.
            const float current = root->valueForKeyPath(platform::KeyPath(prefix + "currentValue")).toFloat();
            const float minimum = root->valueForKeyPath(platform::KeyPath(prefix + "minValue")).toFloat();
            const platform::KeyPath path(prefix + "currentValue");
            if (isLeaving) animation.addObject(root.get(), path, current, minimum, true, band.in, band.out);
            else animation.addObject(root.get(), path, minimum, current, false, band.in, band.out);
        }
    }
}

void DJEQTransition::addCrossfadeLeftParametersToAnimation(DJAnimation& animation)
{
    addSwap(animation, kLeft);
    DJTransition::addCrossfadeLeftParametersToAnimation(animation);
}

void DJEQTransition::addCrossfadeRightParametersToAnimation(DJAnimation& animation)
{
    addSwap(animation, kRight);
    DJTransition::addCrossfadeRightParametersToAnimation(animation);
}
