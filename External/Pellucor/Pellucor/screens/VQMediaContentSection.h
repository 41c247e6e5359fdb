#pragma once

#include "Pellucor/model/KWCMediaGroupPresentationSection.h"
#include "Platform/Foundation/Object.h"

#include <string>

/// A titled run of a list's rows: from `range.location`, `range.length` rows. Immutable.
class VQMediaContentSection : public platform::Object {
    QB_OBJECT(VQMediaContentSection)
public:
    VQMediaContentSection() = default;
    VQMediaContentSection(std::string title, KWCRange range) : _title(std::move(title)), _range(range) {}
    const std::string& title() const noexcept { return _title; }
    KWCRange range() const noexcept { return _range; }

private:
    std::string _title;
    KWCRange _range{};
};
