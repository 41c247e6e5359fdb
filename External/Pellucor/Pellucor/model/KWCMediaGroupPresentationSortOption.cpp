/*
 * Holds one sort choice as three observable values and defines when two choices count as the same.
 * Each setter changes its field inside a change notice for its key. Equality and hash both rest on
 * the class and the attribute name, so they must be changed together.
 */
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"

#include <functional>

const platform::ClassInfo& KWCMediaGroupPresentationSortOption::staticClassInfo()
{
    using Self = KWCMediaGroupPresentationSortOption;
    static const auto info =
        platform::ClassInfo::describe<Self>("KWCMediaGroupPresentationSortOption", Object::staticClassInfo())
            .property(kName, &Self::name, &Self::setName)
            .property(kMediaObjectAttributeName, &Self::mediaObjectAttributeName, &Self::setMediaObjectAttributeName)
            .property(kAscending, &Self::ascending, &Self::setAscending);
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupPresentationSortOption);

void KWCMediaGroupPresentationSortOption::setName(std::string name)
{
    // The notice lives until the function returns, so the assignment falls within its span.
    const platform::ChangeNotice notice(*this, kName);
    _name = std::move(name);
}

void KWCMediaGroupPresentationSortOption::setMediaObjectAttributeName(std::string attributeName)
{
    const platform::ChangeNotice notice(*this, kMediaObjectAttributeName);
    // This changes the hash too, so an option must not be altered while a hashed container holds
    // it.
    _attributeName = std::move(attributeName);
}

void KWCMediaGroupPresentationSortOption::setAscending(bool ascending)
{
    const platform::ChangeNotice notice(*this, kAscending);
    _ascending = ascending;
}

bool KWCMediaGroupPresentationSortOption::isEqualToSortOption(const KWCMediaGroupPresentationSortOption& other) const
{
    // "bpm" ascending equals "bpm" descending.
    return this == &other || (&classInfo() == &other.classInfo() && _attributeName == other._attributeName);
}

bool KWCMediaGroupPresentationSortOption::isEqual(const platform::Object& other) const
{
    const auto* option = dynamic_cast<const KWCMediaGroupPresentationSortOption*>(&other);
    return option && isEqualToSortOption(*option);
}

std::size_t KWCMediaGroupPresentationSortOption::hash() const
{
    return std::hash<std::string>{}(_attributeName) ^ std::hash<const void*>{}(&classInfo());
}
