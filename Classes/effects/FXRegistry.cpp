/*
 * Holds the effect descriptors in one vector that static initialisers fill through add(). Lookups
 * scan it linearly, and the allow-list and pack listings are derived from the same entries.
 * Registration has to be finished before the first read.
 */
#include "Classes/effects/FXRegistry.h"

#include "Platform/Foundation/Assert.h"

#include <algorithm>

FXRegistry& FXRegistry::shared()
{
    static auto* registry = new FXRegistry;   // never destroyed: static destructors may still look types up
    return *registry;
}

bool FXRegistry::add(const FXDescriptor& descriptor)
{
    // The first descriptor of a type wins; a duplicate still answers true.
    if (!QB_VERIFY(descriptorFor(descriptor.type) == nullptr)) return true;
    m_descriptors.push_back(descriptor);
    return true;
}

const FXDescriptor* FXRegistry::descriptorFor(std::string_view type) const noexcept
{
    const auto found = std::find_if(m_descriptors.begin(), m_descriptors.end(),
                                    [type](const FXDescriptor& descriptor) { return descriptor.type == type; });
    // Points into the vector, so a later add() that reallocates would leave it dangling.
    return found == m_descriptors.end() ? nullptr : &*found;
}

const std::vector<std::string>& FXRegistry::classAllowList() const
{
    // Made on first use, after every effect of the library has registered.
    static const std::vector<std::string> allowed = [this] {
        std::vector<std::string> names;
        // The result is frozen at the first call; a type added later would stay missing.
        for (const FXDescriptor& descriptor : m_descriptors)
            if (descriptor.isBuildable()) names.emplace_back(descriptor.type);
        return names;
    }();
    return allowed;
}

std::vector<std::string> FXRegistry::typesInPack(FXPackID pack) const
{
    std::vector<const FXDescriptor*> members;
    for (const FXDescriptor& descriptor : m_descriptors)
        if (pack != FXPackID::none && descriptor.listing.pack == pack) members.push_back(&descriptor);
    // Equal positions keep registration order, which across source files is unspecified, so
    // positions in a pack should differ.
    std::stable_sort(members.begin(), members.end(), [](const FXDescriptor* a, const FXDescriptor* b) {
        return a->listing.positionInPack < b->listing.positionInPack;
    });
    std::vector<std::string> types;
    types.reserve(members.size());
    for (const FXDescriptor* descriptor : members) types.emplace_back(descriptor->type);
    return types;
}
