#pragma once
#include "Pellucor/model/KWCMediaGroupPresentation.h"

/// A presentation whose rows are the group's child groups, in the group's order. Main
/// thread.
class KWCMediaGroupChildMediaGroupsPresentation : public KWCMediaGroupPresentation {
    QB_OBJECT(KWCMediaGroupChildMediaGroupsPresentation)
public:
    void setupContent() override;
};
