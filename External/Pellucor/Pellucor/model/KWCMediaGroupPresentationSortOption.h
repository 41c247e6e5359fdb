#pragma once
#include "Platform/Foundation/Object.h"

#include <string>

/// A way to sort a presentation's rows: the title the sort sheet shows, the media-object key
/// to sort by ("bpm", "key", "artist") and the direction. Two options are equal when they are
/// of the same class and sort by the same key. Main thread.
class KWCMediaGroupPresentationSortOption : public platform::Object {
    QB_OBJECT(KWCMediaGroupPresentationSortOption)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kMediaObjectAttributeName{"mediaObjectAttributeName"};
    static inline const platform::Key kAscending{"ascending"};

    KWCMediaGroupPresentationSortOption() = default;
    KWCMediaGroupPresentationSortOption(std::string name, std::string attributeName)
        : _name(std::move(name)), _attributeName(std::move(attributeName)) {}

    const std::string& name() const noexcept { return _name; }
    void setName(std::string name);
    const std::string& mediaObjectAttributeName() const noexcept { return _attributeName; }
    void setMediaObjectAttributeName(std::string attributeName);
    /// No unless set.
    bool ascending() const noexcept { return _ascending; }
    void setAscending(bool ascending);

    /// The same class and the same attribute name; the title and direction do not count.
    bool isEqualToSortOption(const KWCMediaGroupPresentationSortOption& other) const;
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    std::string _name;
    std::string _attributeName;
    bool _ascending = false;
};
