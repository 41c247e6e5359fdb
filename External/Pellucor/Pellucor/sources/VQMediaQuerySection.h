#pragma once

#include "Pellucor/screens/VQMediaContentSection.h"

/// A section of a music-library query's rows, as the query gives it: a title and a row range.
/// Immutable.
class VQMediaQuerySection : public VQMediaContentSection {
    QB_OBJECT(VQMediaQuerySection)
public:
    using VQMediaContentSection::VQMediaContentSection;
};
