/*
 * Turns each progress step of the base animation into float writes on a list of object and key
 * path entries. The shorter addObject() overloads funnel into the longest one, which fills the
 * list; setCurrentProgress() lets the base take the progress, reads currentValue() back and
 * interpolates each entry from it. At full progress, or on a stop, animationCompletion() writes
 * back the start values that were asked for and rearms the windowed entries. Writes can run other
 * code that edits the list, so both loops go by index and copy what they need first.
 */
#include "Classes/core/DJAnimation.h"

#include <algorithm>

const platform::ClassInfo& DJAnimation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJAnimation>("DJAnimation", QBAnimation::staticClassInfo())
                                 .property(kUserData, &DJAnimation::userData, &DJAnimation::setUserData)
                                 .readOnly("animationObjectCount", &DJAnimation::animationObjectCount);
    return info;
}

QB_REGISTER_CLASS(DJAnimation);

DJAnimation::DJAnimation(double duration) : QBAnimation(duration)
{
    setFrameRate(60.0f);
}

platform::Ref<DJAnimation> DJAnimation::animationWithDuration(double duration)
{
    return platform::make<DJAnimation>(duration);
}

void DJAnimation::addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue,
                            float endValue)
{
    addObject(object, keyPath, startValue, endValue, false, std::nullopt, std::nullopt);
}

void DJAnimation::addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue,
                            float endValue, bool resetToStartValueWhenDone)
{
    addObject(object, keyPath, startValue, endValue, resetToStartValueWhenDone, std::nullopt, std::nullopt);
}

void DJAnimation::addObject(platform::Object* object, const platform::KeyPath& keyPath, float startValue,
                            float endValue, bool resetToStartValueWhenDone,
                            std::optional<float> animationProgressInPoint,
                            std::optional<float> animationProgressOutPoint)
{
    if (object == nullptr || keyPath.empty()) return;
    Entry entry{platform::retained(object), keyPath, startValue, endValue, resetToStartValueWhenDone,
                animationProgressInPoint, animationProgressOutPoint};
    // Written as a negated less-than so that equal points and NaN also drop the window. With 0.5
    // and 0.5 both points go and the entry runs over the whole progress. A single point is kept as
    // given.
    if (entry.inPoint && entry.outPoint && !(*entry.inPoint < *entry.outPoint)) {
        entry.inPoint.reset();
        entry.outPoint.reset();
    }
    if (m_objectAttributesDictionaryArray.empty()) m_objectAttributesDictionaryArray.reserve(10);
    m_objectAttributesDictionaryArray.push_back(std::move(entry));
}

bool DJAnimation::Entry::sameContent(const Entry& other) const
{
    return object->isEqual(*other.object) && keyPath == other.keyPath && startValue == other.startValue &&
           endValue == other.endValue && resetToStartValue == other.resetToStartValue && inPoint == other.inPoint &&
           outPoint == other.outPoint;
}

void DJAnimation::removeObject(const platform::Object* object, const platform::KeyPath& keyPath)
{
    auto& entries = m_objectAttributesDictionaryArray;
    // Searches from the back, so the newest entry for the pair is the one whose content decides
    // what goes.
    const auto last = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& entry) {
        return entry.object.get() == object && entry.keyPath == keyPath;
    });
    if (last == entries.rend()) return;
    // A copy, because erase_if moves entries about while it still compares against this one.
    // Entries for the same pair with other values or another window stay, and hasArrived plays no
    // part in the comparison.
    const Entry found = *last;
    std::erase_if(entries, [&](const Entry& entry) { return entry.sameContent(found); });
}

std::optional<float> DJAnimation::endValueForKeyPath(const platform::KeyPath& keyPath) const
{
    for (const Entry& entry : m_objectAttributesDictionaryArray)
        if (entry.keyPath == keyPath) return entry.endValue;
    return std::nullopt;
}

void DJAnimation::setCurrentProgress(float progress)
{
    QBAnimation::setCurrentProgress(progress);
    const float value = currentValue();
    auto& entries = m_objectAttributesDictionaryArray;
    // Indexed, and the count read again each time: a write may change the list.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        double local = value;
        if (entry.inPoint || entry.outPoint) {
            // A missing point falls back to that end of the full range, so an entry with only an
            // in point of 0.4 moves from 0.4 to 1.
            const float in = entry.inPoint.value_or(0.0f);
            const float out = entry.outPoint.value_or(1.0f);
            // Before the window nothing is written, not even the start value; after arrival the
            // target is left alone for the rest of the run.
            if (value < in || entry.hasArrived) continue;
            // A step may jump past the out point: the entry still arrives, once.
            if (value >= out) {
                entry.hasArrived = true;
                local = 1.0;
            } else {
                // Rescales the window to 0…1: with points 0.25 and 0.75, a value of 0.5 gives 0.5,
                // so an entry from 10 to 20 writes 15. The division is safe from zero because here
                // in <= value < out.
                local = (static_cast<double>(value) - in) / (static_cast<double>(out) - in);
            }
        }
        const double start = entry.startValue;
        const auto written = static_cast<float>(start + local * (static_cast<double>(entry.endValue) - start));
        const platform::Ref<platform::Object> target = entry.object;   // the write may drop the entry
        // Copied too, since an entry added during the write could reallocate the list and leave
        // `entry` dangling.
        const platform::KeyPath path = entry.keyPath;
        target->setValueForKeyPath(platform::Value(written), path);
    }
    // Tests the progress passed in, not the interpolated value. It comes after the loop, so marked
    // entries get their last value first and then their start value.
    if (progress >= 1.0f) animationCompletion();
}

void DJAnimation::animationCompletion()
{
    auto& entries = m_objectAttributesDictionaryArray;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.hasArrived = false;   // ready for the next run
        if (!entry.resetToStartValue) continue;
        const platform::Ref<platform::Object> target = entry.object;
        const platform::KeyPath path = entry.keyPath;
        target->setValueForKeyPath(platform::Value(entry.startValue), path);
    }
}

void DJAnimation::stopAnimation()
{
    QBAnimation::stopAnimation();
    // Runs after the base has stopped, so the start values are the last thing written. Unmarked
    // entries keep the value they had reached.
    animationCompletion();
}

void DJAnimation::setUserData(platform::Value userData)
{
    const platform::ChangeNotice notice(*this, kUserData);
    m_userData = std::move(userData);
}
