#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

/// A run of rows: `length` content entries from `location` on.
struct KWCRange {
    std::uint64_t location = 0;
    std::uint64_t length = 0;
    friend bool operator==(const KWCRange&, const KWCRange&) = default;
};

/// One named section of a presentation's content. Immutable once made; any thread.
class KWCMediaGroupPresentationSection : public platform::Object {
    QB_OBJECT(KWCMediaGroupPresentationSection)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kRange{"range"};

    KWCMediaGroupPresentationSection() = default;
    KWCMediaGroupPresentationSection(std::string name, KWCRange range) : _name(std::move(name)), _range(range) {}

    const std::string& name() const noexcept { return _name; }
    KWCRange range() const noexcept { return _range; }
    /// The content index of row `row` of the section.
    std::uint64_t contentIndexForRow(std::uint64_t row) const noexcept { return _range.location + row; }

private:
    std::string _name;
    KWCRange _range;
};
