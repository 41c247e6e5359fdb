#pragma once
#include "Platform/Foundation/Predicate.h"

#include <optional>
#include <string>
#include <vector>

/// A presentation whose rows can be limited to those a predicate over some media-object
/// attributes matches; none shows all. Main thread.
class KWCFilterableMediaGroupPresentation {
public:
    virtual ~KWCFilterableMediaGroupPresentation() = default;
    virtual std::vector<std::string> filterableMediaObjectAttributes() const = 0;
    virtual const std::optional<platform::Predicate>& filterPredicate() const = 0;
    virtual void setFilterPredicate(std::optional<platform::Predicate> predicate) = 0;
};
