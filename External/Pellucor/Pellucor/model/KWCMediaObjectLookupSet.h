#pragma once
#include "Pellucor/model/KWCMediaObject.h"

#include <cstddef>
#include <vector>

/// The media objects of a list for membership tests by media-object equality: an object is a
/// member while the list holds it or an equal one, however many times. An index over the list
/// of the group that owns it, kept in step with that list by every mutator: it refers to the
/// list's own objects without holding them, which the list does, so filling it costs no
/// allocation per object. One flat table probed in place, so a test touches little memory.
/// Thread of its owner (the main thread).
class KWCMediaObjectLookupSet {
public:
    /// `object` must stay in the owner's list while it is counted here.
    void add(const KWCMediaObject& object);
    void addAll(const KWCMediaObjectArray& objects);
    /// Takes away one occurrence of `object`, which the owner has just taken out of `list`.
    /// While an equal object stays, the set refers to one that `list` still holds.
    void remove(const KWCMediaObject& object, const KWCMediaObjectArray& list);
    /// Replaces the members by the objects of `list`.
    void rebuild(const KWCMediaObjectArray& list);
    void clear();

    bool contains(const KWCMediaObject& object) const;
    /// The number of distinct members.
    std::size_t size() const noexcept { return _size; }
    bool empty() const noexcept { return _size == 0; }

private:
    struct Slot {
        std::size_t hash = 0;
        const KWCMediaObject* object = nullptr;  // null: free
        std::size_t count = 0;
    };

    std::size_t mask() const noexcept { return _slots.size() - 1; }
    /// The slot of the member equal to `object`, or the free slot where its probe ends.
    std::size_t probe(const KWCMediaObject& object, std::size_t hash) const;
    /// Room for `count` members at most half full, members kept.
    void reserve(std::size_t count);
    /// Frees slot `at` and moves later members of its run back, so no probe stops short.
    void erase(std::size_t at);

    std::vector<Slot> _slots;  // a power of two in size, or empty
    std::size_t _size = 0;
};
