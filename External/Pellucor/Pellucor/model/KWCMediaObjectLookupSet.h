#pragma once
#include "Pellucor/model/KWCMediaObject.h"

#include <cstddef>
#include <unordered_map>

/// The media objects of a list for membership tests by media-object equality: an object is a
/// member while the list holds it or an equal one, however many times. Kept in step with the
/// list by the group that owns it. Thread of its owner (the main thread).
class KWCMediaObjectLookupSet {
public:
    void add(const platform::Ref<KWCMediaObject>& object);
    void addAll(const KWCMediaObjectArray& objects);
    /// Takes away one occurrence.
    void remove(const platform::Ref<KWCMediaObject>& object);
    /// Replaces the members by the objects of `list`.
    void rebuild(const KWCMediaObjectArray& list);
    void clear() { _counts.clear(); }

    bool contains(const KWCMediaObject& object) const;
    /// The number of distinct members.
    std::size_t size() const noexcept { return _counts.size(); }
    bool empty() const noexcept { return _counts.empty(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const platform::Ref<KWCMediaObject>& object) const { return object->hash(); }
        std::size_t operator()(const KWCMediaObject* object) const { return object->hash(); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const KWCMediaObject* a, const KWCMediaObject* b) const { return a->isEqualToMediaObject(*b); }
        bool operator()(const platform::Ref<KWCMediaObject>& a, const platform::Ref<KWCMediaObject>& b) const
        {
            return (*this)(a.get(), b.get());
        }
        bool operator()(const platform::Ref<KWCMediaObject>& a, const KWCMediaObject* b) const { return (*this)(a.get(), b); }
        bool operator()(const KWCMediaObject* a, const platform::Ref<KWCMediaObject>& b) const { return (*this)(a, b.get()); }
    };

    std::unordered_map<platform::Ref<KWCMediaObject>, std::size_t, Hash, Equal> _counts;
};
