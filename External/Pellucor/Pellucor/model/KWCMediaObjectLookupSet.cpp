/*
 * An open-addressing hash table of object pointers, keyed by KWCMediaObject's hash and
 * isEqualToMediaObject, with a count per distinct member. Tests, additions and removals go through
 * probe, which ends at the equal member or at a free slot; reserve keeps at least half the table
 * free, so that walk ends. Slots hold bare pointers, so a removal must be reported while the
 * object still exists.
 */
#include "Pellucor/model/KWCMediaObjectLookupSet.h"

#include <bit>

namespace {

constexpr std::size_t kSmallestTable = 16;

}  // namespace

std::size_t KWCMediaObjectLookupSet::probe(const KWCMediaObject& object, std::size_t hash) const
{
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
        const Slot& slot = _slots[at];
        if (!slot.object || (slot.hash == hash && slot.object->isEqualToMediaObject(object))) return at;
    }
}

void KWCMediaObjectLookupSet::reserve(std::size_t count)
{
    // Twice the members, rounded up to the power of two that mask() needs: 8 members give 16
    // slots, 9 give 32.
    const std::size_t wanted = std::bit_ceil(std::max(kSmallestTable, 2 * count));
    if (wanted <= _slots.size()) return;
    std::vector<Slot> old(wanted);
    old.swap(_slots);
    for (const Slot& slot : old) {
        if (!slot.object) continue;
        std::size_t at = slot.hash & mask();
        while (_slots[at].object) at = (at + 1) & mask();
        _slots[at] = slot;
    }
}

void KWCMediaObjectLookupSet::add(const KWCMediaObject& object)
{
    // Comes before the probe: an empty table has no slot to walk, and growing afterwards would
    // invalidate the slot reference.
    reserve(_size + 1);
    const std::size_t hash = object.hash();
    Slot& slot = _slots[probe(object, hash)];
    if (!slot.object) {
        slot = {hash, &object, 0};
        ++_size;
    }
    ++slot.count;
}

void KWCMediaObjectLookupSet::addAll(const KWCMediaObjectArray& objects)
{
    reserve(_size + objects.size());
    for (const auto& object : objects)
        if (object) add(*object);
}

void KWCMediaObjectLookupSet::erase(std::size_t at)
{
    _slots[at] = {};
    --_size;
    // Linear probing without markers: a later member of the run whose home slot does not lie
    // between the freed slot and itself (cyclically) moves into the gap.
    for (std::size_t next = (at + 1) & mask(); _slots[next].object; next = (next + 1) & mask()) {
        const std::size_t home = _slots[next].hash & mask();
        // The wrapped case in a table of 16, with at 14 and next 1: home 15 stays, as its probe
        // starts past the gap; home 14 moves, or its probe would stop at 14.
        const bool staysPut = at <= next ? (at < home && home <= next) : (at < home || home <= next);
        if (staysPut) continue;
        _slots[at] = _slots[next];
        _slots[next] = {};
        at = next;
    }
}

void KWCMediaObjectLookupSet::remove(const KWCMediaObject& object, const KWCMediaObjectArray& list)
{
    if (_slots.empty()) return;
    const std::size_t at = probe(object, object.hash());
    Slot& slot = _slots[at];
    if (!slot.object) return;
    if (--slot.count == 0) {
        erase(at);
        return;
    }
    if (slot.object != &object) return;
    // The object that stood for its equals may have left the list: one the list holds takes
    // its place.
    for (const auto& member : list) {
        if (member && member->isEqualToMediaObject(object)) {
            slot.object = member.get();
            return;
        }
    }
}

void KWCMediaObjectLookupSet::rebuild(const KWCMediaObjectArray& list)
{
    // Cleared first because the old slots may point at objects already released, which adding
    // would otherwise compare with.
    clear();
    addAll(list);
}

void KWCMediaObjectLookupSet::clear()
{
    _slots.clear();
    _size = 0;
}

bool KWCMediaObjectLookupSet::contains(const KWCMediaObject& object) const
{
    return !_slots.empty() && _slots[probe(object, object.hash())].object != nullptr;
}
