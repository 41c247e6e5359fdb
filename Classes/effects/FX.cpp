#include "Classes/effects/FX.h"

#include "Classes/effects/BCDelay.h"
#include "Classes/effects/BCFlanger.h"
#include "Classes/effects/BCHighPassFilter.h"
#include "Classes/effects/BCLowPassFilter.h"
#include "Classes/effects/BCPhaser.h"
#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/SVSampleRateReducer.h"
#include "Classes/effects/SVTempoGate.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <string_view>

namespace {

// The class defaults of the effect wrappers a slot can name.
struct ClassDefaults {
    std::string_view type;
    float parameterValue;
    float wetDryValue;
};

template <class Wrapper>
ClassDefaults defaultsOf(std::string_view type)
{
    return {type, Wrapper::defaultParameterValue(), Wrapper::defaultWetDryValue()};
}

const ClassDefaults* classDefaultsFor(std::string_view type)
{
    static const ClassDefaults table[] = {
        defaultsOf<BCDelay>("BCDelay"),
        defaultsOf<BCFlanger>("BCFlanger"),
        defaultsOf<BCPhaser>("BCPhaser"),
        defaultsOf<BCLowPassFilter>("BCLowPassFilter"),
        defaultsOf<BCHighPassFilter>("BCHighPassFilter"),
        defaultsOf<SVTempoGate>("SVTempoGate"),
        defaultsOf<SVSampleRateReducer>("SVSampleRateReducer"),
    };
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [type](const ClassDefaults& entry) { return entry.type == type; });
    return found == std::end(table) ? nullptr : found;
}

std::uint64_t indexOf(const std::vector<std::string>& list, const std::string& entry)
{
    const auto found = std::find(list.begin(), list.end(), entry);
    return found == list.end() ? FX::kNotFound : static_cast<std::uint64_t>(found - list.begin());
}

}  // namespace

const platform::ClassInfo& FX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FX>("FX", platform::Object::staticClassInfo())
                                 .property(kType, &FX::type, &FX::setType)
                                 .property(kTypeSource, &FX::typeSource, &FX::setTypeSource)
                                 .property(kEnabled, &FX::enabled, &FX::setEnabled)
                                 .property(kParameterValue, &FX::parameterValue, &FX::setParameterValue)
                                 .property(kWetDryValue, &FX::wetDryValue, &FX::setWetDryValue)
                                 .property(kPack, &FX::pack, &FX::setPack)
                                 .readOnly(kPackIndex, &FX::packIndex)
                                 .readOnly(kTypeIndexInPack, &FX::typeIndexInPack)
                                 .property(kTypeIndex, &FX::typeIndex, &FX::setTypeIndex)
                                 .readOnly(kDefaultParameterValue, &FX::defaultParameterValue)
                                 .readOnly(kDefaultWetDryValue, &FX::defaultWetDryValue)
                                 .dependsOn(kPack, {kPackIndex.name()})
                                 .dependsOn(kTypeIndexInPack, {kPack.name(), kType.name()})
                                 .dependsOn(kTypeIndex, {kType.name()});
    return info;
}

QB_REGISTER_CLASS(FX);

void FX::setType(std::string type)
{
    if (m_isChangingType) return;
    m_isChangingType = true;
    {
        const platform::ChangeNotice notice(*this, kType);
        // An empty type is never equal, so choosing none again still announces the pack.
        if (m_type.empty() || type != m_type) {
            const platform::ChangeNotice packNotice(*this, kPackIndex);
            m_type = std::move(type);
        }
    }
    m_isChangingType = false;
    // The container rebuilds the slot's wrapper on the notice above; the fresh wrapper gets
    // the slot's values on the next pass of the run loop.
    platform::RunLoop::main().performAfterDelay<FX>(*this, platform::Duration::zero(),
                                                    [](FX& slot) { slot.updateState(); });
}

void FX::setTypeSource(std::int64_t source)
{
    const platform::ChangeNotice notice(*this, kTypeSource);
    m_typeSource = source;
}

void FX::setEnabled(bool enabled)
{
    const platform::ChangeNotice notice(*this, kEnabled);
    m_enabled = enabled;
}

void FX::setParameterValue(float value)
{
    const platform::ChangeNotice notice(*this, kParameterValue);
    m_parameterValue = value;
}

void FX::setWetDryValue(float value)
{
    const platform::ChangeNotice notice(*this, kWetDryValue);
    m_wetDryValue = value;
}

std::uint64_t FX::packIndex() const
{
    if (m_type.empty()) return kNotFound;
    const auto& packs = FXPackManager::sharedInstance().availablePacks();
    for (std::size_t i = 0; i < packs.size(); ++i)
        if (indexOf(packs[i]->types(), m_type) != kNotFound) return i;
    return kNotFound;
}

platform::Ref<FXPack> FX::pack() const
{
    const auto& packs = FXPackManager::sharedInstance().availablePacks();
    if (packs.empty()) return {};
    const std::uint64_t index = packIndex();
    return index == kNotFound ? packs.front() : packs[index];
}

void FX::setPack(platform::Ref<FXPack> pack)
{
    if (!pack || pack->types().empty() || pack.get() == this->pack().get()) return;
    setType(pack->types().front());
}

std::uint64_t FX::typeIndexInPack() const
{
    const platform::Ref<FXPack> current = pack();
    return current ? indexOf(current->types(), m_type) : kNotFound;
}

std::vector<std::string> FX::steppingTypes() const
{
    FXPackManager& manager = FXPackManager::sharedInstance();
    if (m_typeSource != kTypeSourcePack) return manager.favoriteTypes();
    const platform::Ref<FXPack> current = pack();
    return current ? manager.availableTypesForKind(current->kind()) : std::vector<std::string>{};
}

std::uint64_t FX::typeIndex() const
{
    return m_type.empty() ? kNotFound : indexOf(steppingTypes(), m_type);
}

void FX::setTypeIndex(std::uint64_t index)
{
    const std::vector<std::string> types = steppingTypes();
    if (types.empty()) return;
    // Stepping from a type outside the list (typeIndex() is kNotFound) lands on the first
    // entry; stepping back from the first entry wraps to the last.
    if (index >= kNotFound - 1 && index <= kNotFound + 1) index = 0;
    else if (index == std::numeric_limits<std::uint64_t>::max()) index = types.size() - 1;
    setType(types[index % types.size()]);
}

void FX::nextType()
{
    setTypeIndex(typeIndex() + 1);
}

void FX::prevType()
{
    setTypeIndex(typeIndex() - 1);
}

float FX::defaultParameterValue() const
{
    if (const ClassDefaults* defaults = classDefaultsFor(m_type)) return defaults->parameterValue;
    if (const SBPresetClass* preset = SBPresetFX::presetClassNamed(m_type)) return preset->parameterDefault;
    return SBAbstractFX::defaultParameterValue();
}

float FX::defaultWetDryValue() const
{
    if (const ClassDefaults* defaults = classDefaultsFor(m_type)) return defaults->wetDryValue;
    if (const SBPresetClass* preset = SBPresetFX::presetClassNamed(m_type)) return preset->wetDryDefault;
    return SBAbstractFX::defaultWetDryValue();
}

void FX::updateState()
{
    setParameterValue(m_parameterValue);
    setWetDryValue(m_wetDryValue);
    setEnabled(m_enabled);
}
