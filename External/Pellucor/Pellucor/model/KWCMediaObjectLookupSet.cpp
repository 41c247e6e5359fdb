#include "Pellucor/model/KWCMediaObjectLookupSet.h"

void KWCMediaObjectLookupSet::add(const platform::Ref<KWCMediaObject>& object)
{
    if (object) ++_counts[object];
}

void KWCMediaObjectLookupSet::addAll(const KWCMediaObjectArray& objects)
{
    for (const auto& object : objects) add(object);
}

void KWCMediaObjectLookupSet::remove(const platform::Ref<KWCMediaObject>& object)
{
    if (!object) return;
    const auto found = _counts.find(object);
    if (found == _counts.end()) return;
    if (--found->second == 0) _counts.erase(found);
}

void KWCMediaObjectLookupSet::rebuild(const KWCMediaObjectArray& list)
{
    _counts.clear();
    _counts.reserve(list.size());
    addAll(list);
}

bool KWCMediaObjectLookupSet::contains(const KWCMediaObject& object) const
{
    return _counts.find(&object) != _counts.end();
}
