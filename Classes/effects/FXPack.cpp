/*
 * Implements a fixed group of effect types and exposes its fields for reading by key. The contents
 * are set at construction and have no setters, so holders of a pack can share it.
 */
#include "Classes/effects/FXPack.h"

const platform::ClassInfo& FXPack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FXPack>("FXPack", platform::Object::staticClassInfo())
                                 .readOnly(kName, &FXPack::name)
                                 .readOnly(kIconName, &FXPack::iconName)
                                 .readOnly(kKind, &FXPack::kind)
                                 .readOnly(kTypes, &FXPack::typesValue);
    return info;
}

QB_REGISTER_CLASS(FXPack);

// The arguments are taken by value and moved on, so a caller passing temporaries pays for no
// string copies.
FXPack::FXPack(std::string name, std::string iconName, std::int64_t kind, std::vector<std::string> types)
    : m_name(std::move(name)), m_iconName(std::move(iconName)), m_kind(kind), m_types(std::move(types))
{
}

platform::Ref<FXPack> FXPack::packWithName(std::string name, std::string iconName, std::int64_t kind,
                                           std::vector<std::string> types)
{
    return platform::make<FXPack>(std::move(name), std::move(iconName), kind, std::move(types));
}

platform::ValueArray FXPack::typesValue() const
{
    // Builds a new array on each call; changing it leaves the pack as it was.
    return platform::ValueArray(m_types.begin(), m_types.end());
}
