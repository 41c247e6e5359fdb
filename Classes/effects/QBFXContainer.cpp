/*
 * Runs a deck's four effect slots around its equaliser and filter, and exposes the slots and the
 * tempo as keyed properties. On the main thread a type name passes from setTypeForFX() through
 * classNameForType() and buildEffect() to installEffect(); installSlots() then publishes raw
 * pointers to the render thread while m_fx keeps ownership. On the render thread processBuffer()
 * reads that snapshot and picks up a changed equaliser rate from an atomic. Wrappers get their
 * beat source and tempo before they are installed, because the next block may already run them.
 */
#include "Classes/effects/QBFXContainer.h"

#include "Classes/effects/RealTimeProcessingDelegate.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Names older settings may still hold, and the classes that replaced them.
struct LegacyType {
    std::string_view stored;
    std::string_view className;
};
// Matched exactly and case-sensitively by classNameForType(): a stored "QBEcho" builds BCDelay,
// while "qbecho" finds no entry and is tried as a class name itself.
constexpr LegacyType kLegacyTypes[] = {
    {"Strobe", "SVTempoGate"}, {"QBEcho", "BCDelay"},   {"Crush", "SVSampleRateReducer"},
    {"Splash", "SBDoinkIt"},   {"AV Reverb", "SBAddverb"},
};

const platform::Key kBpmValue{"bpmValue"};
// Indexed by slot, so the order must follow kFx1 to kOptionalFx and agree with kSlotTypeKeys.
const platform::Key kSlotKeys[QBFXContainer::kSlotCount] = {
    platform::Key{"fx1"}, platform::Key{"fx2"}, platform::Key{"fx3"}, platform::Key{"optionalFx"}};
const platform::Key kSlotTypeKeys[QBFXContainer::kSlotCount] = {
    platform::Key{"fx1Type"}, platform::Key{"fx2Type"}, platform::Key{"fx3Type"}, platform::Key{"optionalFxType"}};

// A rate of zero, a negative one or NaN fails the comparison and gives the default render rate, so
// the equaliser is not prepared with a rate it cannot divide by.
double usableRate(const platform::StreamFormat& format) noexcept
{
    return format.sampleRate > 0.0 ? format.sampleRate : platform::StreamFormat::kRenderSampleRate;
}

// A type set by name: none or null empties the slot, anything else is read as a name.
std::optional<std::string> typeFromValue(const platform::Value& value)
{
    if (value.isNoneOrNull()) return std::nullopt;
    return value.isString() ? value.asString() : value.toString();
}

platform::ClassInfo describeContainer()
{
    auto info = platform::ClassInfo::describe<QBFXContainer>("QBFXContainer",
                                                             DJAbstractProcessingUnit::staticClassInfo())
                    .property(kBpmValue, &QBFXContainer::bpmValue, &QBFXContainer::setBpmValue);
    // The lambdas capture the slot by value because the class info keeps them after the loop
    // variable is gone.
    for (std::size_t slot = 0; slot < QBFXContainer::kSlotCount; ++slot) {
        std::move(info).property(  // adds to `info` in place
            kSlotKeys[slot], platform::ValueKind::object,
            [slot](platform::Object& object) {
                return platform::Value(static_cast<QBFXContainer&>(object).fxAtIndex(slot));
            });
        // Reads back the class of the wrapper in the slot, not the name that was written: after a
        // successful write of "Crush" it gives SVSampleRateReducer, and after a failed one null.
        std::move(info).property(
            kSlotTypeKeys[slot], platform::ValueKind::string,
            [slot](platform::Object& object) {
                const QBAbstractFX* fx = static_cast<QBFXContainer&>(object).fxAtIndex(slot);
                return fx ? platform::Value(fx->className()) : platform::Value::null();
            },
            [slot](platform::Object& object, const platform::Value& value) {
                // Held in a local so the string outlives the view passed to setTypeForFX().
                const std::optional<std::string> type = typeFromValue(value);
                static_cast<QBFXContainer&>(object).setTypeForFX(
                    type ? std::optional<std::string_view>(*type) : std::nullopt, slot);
            });
    }
    return info;
}

}  // namespace

const platform::ClassInfo& QBFXContainer::staticClassInfo()
{
    static const platform::ClassInfo info = describeContainer();
    return info;
}

QBFXContainer::QBFXContainer(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
    : DJAbstractProcessingUnit(format, maxFramesToRender),
      m_renderFormat(format),
      m_eqSampleRate(usableRate(format)),
      m_eqPreparedRate(usableRate(format))
{
    // Prepared here, before any block, with the same rate in both members, so the first
    // processBuffer() finds no change and does not prepare again.
    m_eq.prepare(m_eqPreparedRate);
}

QBFXContainer::~QBFXContainer() = default;

// The result views either the static table or the caller's own text, so for a name without an
// entry it is valid only as long as the argument's storage.
std::string_view QBFXContainer::classNameForType(std::string_view type) noexcept
{
    const auto* legacy = std::find_if(std::begin(kLegacyTypes), std::end(kLegacyTypes),
                                      [type](const LegacyType& entry) { return entry.stored == type; });
    return legacy != std::end(kLegacyTypes) ? legacy->className : type;
}

// runEqualiserAndFilter() reads m_filter directly, without a snapshot. Replacing it during a block
// would be a data race and could release the filter while it runs.
void QBFXContainer::setFilter(platform::Ref<QBFilter> filter)
{
    QB_ASSERT_MAIN_THREAD();
    m_filter = std::move(filter);
}

platform::Ref<QBAbstractFX> QBFXContainer::buildEffect(std::string_view className) const
{
    // Only the allow-listed wrapper classes can come out of a name from settings or the cloud.
    auto effect = QBAbstractFX::effectWithType(className, m_renderFormat, maxFramesToRender());
    if (!effect) return effect;
    // The cast finds a beat source only when the container's own delegate implements that
    // interface; with another delegate or none, the wrapper is still built, without a beat source.
    if (auto* beatSource = dynamic_cast<RealTimeProcessingDelegate*>(delegate()))
        effect->setDelegate(platform::retained(beatSource));
    effect->setBpmValue(m_bpmValue);
    return effect;
}

void QBFXContainer::setTypeForFX(std::optional<std::string_view> type, std::size_t slot)
{
    QB_ASSERT_MAIN_THREAD();
    if (slot >= kSlotCount) return;
    platform::Ref<QBAbstractFX> effect;
    // An empty name is how a slot model says "no effect".
    if (type && !type->empty()) {
        const std::string_view className = classNameForType(*type);
        effect = buildEffect(className);  // may allocate and read files: before the lock
        if (!effect) platform::log("Failed to initialize FX: %@", className);
    }
    // Reached with a null effect too, so a name that fails to build removes the effect that was in
    // the slot instead of leaving it playing.
    installEffect(std::move(effect), slot);
}

void QBFXContainer::installEffect(platform::Ref<QBAbstractFX> effect, std::size_t slot)
{
    QB_ASSERT_MAIN_THREAD();
    if (slot >= kSlotCount) return;
    // Copying the references keeps the other three wrappers in place; only the chosen slot differs
    // in the array that is published.
    std::array<platform::Ref<QBAbstractFX>, kSlotCount> next = m_fx;
    next[slot] = std::move(effect);
    installSlots(std::move(next));
}

void QBFXContainer::installSlots(std::array<platform::Ref<QBAbstractFX>, kSlotCount> next)
{
    // Both generations stay owned during the update: `next` holds the new wrappers and m_fx the
    // old ones. After the swap `next` holds the old set, and its destruction drops those
    // references on the calling thread.
    m_renderSlots.update([&](Slots& slots) {
        for (std::size_t slot = 0; slot < kSlotCount; ++slot) slots[slot] = next[slot].get();
        return true;
    });
    // The render thread has let go of the previous wrappers: they are released here.
    std::swap(m_fx, next);
}

QBAbstractFX* QBFXContainer::fxAtIndex(std::size_t slot) const noexcept
{
    return slot < kSlotCount ? m_fx[slot].get() : nullptr;
}

void QBFXContainer::setBpmValue(float bpm)
{
    QB_ASSERT_MAIN_THREAD();
    // Kept as well as forwarded, because buildEffect() gives this tempo to wrappers made later.
    m_bpmValue = bpm;
    for (const auto& fx : m_fx)
        if (fx) fx->setBpmValue(bpm);
}

void QBFXContainer::setRenderFormat(const platform::StreamFormat& format)
{
    QB_ASSERT_MAIN_THREAD();
    m_renderFormat = format;
    // Only the rate is handed over; the render thread prepares the equaliser itself, so its
    // coefficients never change in the middle of a block.
    m_eqSampleRate.store(usableRate(format), std::memory_order_release);
    if (m_filter) m_filter->setRenderFormat(format);

    // Starts as a copy so empty slots stay null. The old wrappers remain in m_fx, still rendering,
    // while their replacements are built.
    std::array<platform::Ref<QBAbstractFX>, kSlotCount> rebuilt = m_fx;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const QBAbstractFX* old = m_fx[slot].get();
        if (!old) continue;
        // Its own class, so a legacy name is not looked up again.
        rebuilt[slot] = buildEffect(old->className());
        if (!rebuilt[slot]) {
            platform::log("Failed to initialize FX: %@", old->className());
            // The failed build has already put null in `rebuilt`, so this slot ends up empty while
            // the others carry on.
            continue;
        }
        // Settings are copied before installSlots(), so the first block in the new format already
        // has them. The tempo comes last and replaces the container's value set by buildEffect()
        // with the wrapper's own.
        rebuilt[slot]->setEnabled(old->enabled());
        rebuilt[slot]->setParameterValue(old->parameterValue());
        rebuilt[slot]->setWetDryValue(old->wetDryValue());
        rebuilt[slot]->setBpmValue(old->bpmValue());
    }
    installSlots(std::move(rebuilt));
}

QB_REALTIME void QBFXContainer::runEqualiserAndFilter(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                          std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                          std::uint32_t* renderProcessFlags) noexcept
{
    // The equaliser needs a left and a right channel; a mono buffer skips it but still reaches the
    // filter.
    if (buffer.count() >= 2) {
        // Never past the end of either channel, whatever frame count the caller claims.
        const std::uint32_t frames = std::min({numFrames, buffer[0].sampleCount(), buffer[1].sampleCount()});
        m_eq.process(buffer.channel(0), buffer.channel(1), frames);
    }
    if (QBFilter* filter = m_filter.get())
        filter->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
}

QB_REALTIME std::int32_t QBFXContainer::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                          std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                          std::uint32_t* renderProcessFlags) noexcept
{
    // The input is pulled first, since everything below works in place on the samples it delivers.
    // Its status is the one returned; the effects' own results are not used.
    const std::int32_t status =
        DJAbstractProcessingUnit::processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    if (numFrames > maxFramesToRender()) return status;  // a block no stage was sized for passes untouched

    // After a change from 44100 to 48000 the first block that sees the new value prepares the
    // equaliser once; later blocks compare equal and skip this.
    const double rate = m_eqSampleRate.load(std::memory_order_acquire);
    if (rate != m_eqPreparedRate) {
        m_eqPreparedRate = rate;
        m_eq.prepare(rate);
    }

    // Borrowed pointers only: a wrapper is released on the main thread, never here.
    const platform::rt::RenderSnapshot<Slots>::Reading slots(m_renderSlots);
    // Splits the slots in one pass while keeping slot order in both groups. With fx1 and fx3
    // filled and only fx3 routed early, the order is fx3, equaliser, filter, fx1. Empty slots are
    // carried along as null and skipped below.
    Slots afterFilter{};
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        QBAbstractFX* fx = (*slots)[slot];
        if (fx && fx->routesBeforeEqualiser())
            fx->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
        else
            afterFilter[slot] = fx;
    }
    runEqualiserAndFilter(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    for (QBAbstractFX* fx : afterFilter)
        if (fx) fx->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    return status;
}
