/*
 * Holds the settings of one effect slot and announces each change to its observers. The type name
 * is the root of the slot's choice: pack and indexes are not stored but looked up from it in the
 * pack manager's lists on every call. Choosing a pack or stepping through a list therefore ends in
 * setType(), which also queues updateState() so that the stored knob, mix and switch are sent
 * again.
 */
#include "Classes/effects/FX.h"

#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/effects/FXRegistry.h"
#include "Classes/effects/SBAbstractFX.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <string_view>

namespace {

// Gives the first match, or FX::kNotFound, which is the largest signed 64-bit value and not the
// largest unsigned one; setTypeIndex() relies on that difference.
std::uint64_t indexOf(const std::vector<std::string>& list, const std::string& entry)
{
    const auto found = std::find(list.begin(), list.end(), entry);
    return found == list.end() ? FX::kNotFound : static_cast<std::uint64_t>(found - list.begin());
}

}  // namespace

const platform::ClassInfo& FX::staticClassInfo()
{
    // The dependencies form a chain: a notice for the pack index also covers the pack, and through
    // it the index in the pack. That is why setType() needs to announce only the type and the pack
    // index.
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
    // An observer may set the type again while it is being told of a change; this stops such a
    // call from nesting.
    if (m_isChangingType) return;
    m_isChangingType = true;
    {
        // Opened outside the comparison, so setting the same type again is still announced. The
        // enclosing braces end both notices before the flag is cleared.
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
    // Sent even when the value is unchanged: updateState() passes in the stored value and counts
    // on the notice going out.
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
    // A type listed in several packs belongs to the first of them.
    for (std::size_t i = 0; i < packs.size(); ++i)
        if (indexOf(packs[i]->types(), m_type) != kNotFound) return i;
    return kNotFound;
}

platform::Ref<FXPack> FX::pack() const
{
    const auto& packs = FXPackManager::sharedInstance().availablePacks();
    if (packs.empty()) return {};
    const std::uint64_t index = packIndex();
    // kNotFound must be caught before it is used as a subscript.
    return index == kNotFound ? packs.front() : packs[index];
}

void FX::setPack(platform::Ref<FXPack> pack)
{
    // Packs are compared by identity. In a slot without a type, pack() is the first pack, so
    // choosing that one leaves the type empty.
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
    // Takes in every pack of the same kind, so a position in this list can differ from
    // typeIndexInPack().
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
    // The remainder wraps a step past the end: in a list of three, index 3 becomes 0.
    setType(types[index % types.size()]);
}

void FX::nextType()
{
    // From kNotFound this gives kNotFound + 1, which setTypeIndex() recognises as a step from
    // outside the list.
    setTypeIndex(typeIndex() + 1);
}

void FX::prevType()
{
    // From entry 0 the unsigned subtraction wraps to all bits set, which setTypeIndex() reads as
    // the last entry.
    setTypeIndex(typeIndex() - 1);
}

// A type that builds nothing starts from the engine's own defaults.
float FX::defaultParameterValue() const
{
    const FXDescriptor* descriptor = FXRegistry::shared().descriptorFor(m_type);
    return descriptor && descriptor->isBuildable() ? descriptor->parameterDefault : SBAbstractFX::defaultParameterValue();
}

float FX::defaultWetDryValue() const
{
    const FXDescriptor* descriptor = FXRegistry::shared().descriptorFor(m_type);
    return descriptor && descriptor->isBuildable() ? descriptor->wetDryDefault : SBAbstractFX::defaultWetDryValue();
}

void FX::updateState()
{
    // The switch comes last, so a fresh wrapper has its knob and mix before it is turned on.
    setParameterValue(m_parameterValue);
    setWetDryValue(m_wetDryValue);
    setEnabled(m_enabled);
}
