#pragma once

#include "Classes/core/QBAnimation.h"

#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <optional>
#include <vector>

/// An animation that writes interpolated values into key paths of objects at every step
/// (deck ramps and spins, crossfader transitions, gain, waveform zoom), optionally only
/// within a window of the progress and optionally returning to the start value at the end.
/// Keeps its objects alive while they are listed. Owned by its caller; main thread.
class DJAnimation : public QBAnimation {
    QB_OBJECT(DJAnimation)
public:
    static inline const platform::Key kUserData{"userData"};

    /// An animation of `duration` seconds, linear, at 60 steps a second.
    explicit DJAnimation(double duration = 1.0);
    /// A new animation of `duration` seconds.
    static platform::Ref<DJAnimation> animationWithDuration(double duration);

    /// Animates `object` at `keyPath` from `startValue` to `endValue` over the whole progress;
    /// nothing for a null object or an empty key path.
    void addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue, float endValue);
    /// The same, writing the start value again when the animation completes.
    void addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue, float endValue,
                   bool resetToStartValueWhenDone);
    /// The same, moving only while the progress lies between the in and the out point;
    /// a window whose in point is not below its out point is dropped.
    void addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue, float endValue,
                   bool resetToStartValueWhenDone, std::optional<float> animationProgressInPoint,
                   std::optional<float> animationProgressOutPoint);
    /// Removes the last entry for `object` (by identity) and `keyPath`, and every entry
    /// equal to it.
    void removeObject(const platform::Object* object, const platform::KeyPath& keyPath);
    /// The number of entries.
    std::size_t animationObjectCount() const noexcept { return m_objectAttributesDictionaryArray.size(); }
    /// The end value of the first entry for `keyPath`, whatever its object, or none.
    std::optional<float> endValueForKeyPath(const platform::KeyPath& keyPath) const;

    /// Writes every entry's value for the progress; completes at 1.
    void setCurrentProgress(float progress) override;
    /// Writes the start values of the entries marked for reset.
    void animationCompletion();
    /// Stops as the base does, then applies the resets, also when idle.
    void stopAnimation() override;

    /// The caller's data (a dictionary such as {"animationType": "rampingAnimation"}).
    const platform::Value& userData() const noexcept { return m_userData; }
    void setUserData(platform::Value userData);

private:
    struct Entry {
        platform::Ref<platform::Object> object;
        platform::KeyPath keyPath;
        float startValue = 0.0f;
        float endValue = 0.0f;
        bool resetToStartValue = false;
        std::optional<float> inPoint;
        std::optional<float> outPoint;
        bool hasArrived = false;   // a windowed entry that has been given its end value this run

        bool sameContent(const Entry& other) const;
    };

    std::vector<Entry> m_objectAttributesDictionaryArray;
    platform::Value m_userData;
};
