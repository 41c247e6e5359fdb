#pragma once
#include "Pellucor/model/KWCMediaGroupPresentation.h"

/// A presentation whose rows are the group's media objects, in the group's order. Main
/// thread.
class KWCMediaGroupMediaObjectsPresentation : public KWCMediaGroupPresentation {
    QB_OBJECT(KWCMediaGroupMediaObjectsPresentation)
public:
    void setupContent() override;
};
