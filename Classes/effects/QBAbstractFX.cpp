/*
 * Passes control values to the render side through atomics and creates effects by type name.
 * Setters write the pending values; takeOverEnabled() copies the switch into the render-side
 * state, and subclasses build their processing on that. The delegate supplies the bar position and
 * the playing state.
 */
#include "Classes/effects/QBAbstractFX.h"

#include "Classes/effects/FXRegistry.h"
#include "Platform/Foundation/ClassRegistry.h"

#include <cmath>

const platform::ClassInfo& QBAbstractFX::staticClassInfo()
{
    // The keys the audio controller binds an effect slot's model to.
    using T = QBAbstractFX;
    static const auto info =
        platform::ClassInfo::describe<T>("QBAbstractFX", DJRealTimeProcessing::staticClassInfo())
            .property(platform::Key("enabled"), &T::enabled, &T::setEnabled)
            .property(platform::Key("parameterValue"), &T::parameterValue, &T::setParameterValue)
            .property(platform::Key("wetDryValue"), &T::wetDryValue, &T::setWetDryValue);
    return info;
}

QB_REGISTER_CLASS(QBAbstractFX);

QBAbstractFX::QBAbstractFX() = default;

bool QBAbstractFX::initWithFormat(const platform::StreamFormat&, std::uint32_t)
{
    // Virtual calls, so a subclass's answers are cached here; an override of initWithFormat() that
    // skips the base leaves both flags false.
    m_requiresPreProcess = requiresPreProcess();
    m_ignoresInput = ignoresInput();
    return true;
}

platform::Ref<QBAbstractFX> QBAbstractFX::effectWithType(std::string_view type, const platform::StreamFormat& format,
                                                         std::uint32_t maxFramesToRender)
{
    // Settings and the cloud store name the type: only the registered effects may be made.
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(type, FXRegistry::shared().classAllowList());
    // Unknown names and name-only types both end here, as neither is on the allow-list.
    if (info == nullptr) return {};
    // The allow-list also holds engine families, so a listed name need not be a wrapper; the cast
    // turns any other class into null.
    auto effect = platform::dynamicRefCast<QBAbstractFX>(info->create());
    if (!effect || !effect->initWithFormat(format, maxFramesToRender)) return {};
    return effect;
}

void QBAbstractFX::setDelegate(const platform::Ref<RealTimeProcessingDelegate>& delegate)
{
    m_delegate = platform::Weak<RealTimeProcessingDelegate>(delegate.get());
}

QB_REALTIME std::int32_t QBAbstractFX::processBuffer(platform::AudioBuffers&, std::uint32_t, std::uint32_t*,
                                         const platform::RenderTime&, std::uint32_t*) noexcept
{
    return 0;
}

void QBAbstractFX::setEnabled(bool enabled)
{
    if (enabled) {
        const auto delegate = m_delegate.lock();
        // Stored before the enabled flag: a render thread that sees the flag set through its
        // acquire load then also sees this offset or a newer one.
        m_currentBarOffset.store(delegate ? delegate->frameOffsetInCurrentBar() : 0, std::memory_order_release);
    }
    m_newEnabled.store(enabled, std::memory_order_release);
}

QB_REALTIME void QBAbstractFX::setParameterValue(float value) noexcept
{
    m_newParameterValue.store(value, std::memory_order_release);
}

void QBAbstractFX::setBpmValue(float bpm) noexcept
{
    m_bpmValue.store(bpm, std::memory_order_release);
    // The tempo is stored first, because setParameterValue() is virtual and an override may read
    // it.
    setParameterValue(parameterValue());
}

QB_REALTIME bool QBAbstractFX::takeOverEnabled() noexcept
{
    const bool enabled = m_newEnabled.load(std::memory_order_acquire);
    // Compares states, not calls: switching off and on again between two blocks reports no change.
    if (enabled == m_enabled) return false;
    m_enabled = enabled;
    return true;
}

QB_REALTIME bool QBAbstractFX::isDeckPlaying() const noexcept
{
    // The locked reference keeps the delegate alive until the call returns.
    const auto delegate = m_delegate.lock();
    return delegate && delegate->isPlaying();
}

QB_REALTIME float QBAbstractFX::usableBpm() const noexcept
{
    const float bpm = bpmValue();
    // Zero tells callers there is no tempo, so they can test for it before dividing.
    return std::isfinite(bpm) && bpm > 0.0f ? bpm : 0.0f;
}
