#pragma once
#include "Platform/Foundation/Object.h"

/// The marker row a pageable presentation ends its content with while more pages can be
/// loaded; the screens show it as a loading row. No data; any thread.
class KWCMediaGroupPresentationPagePlaceholder : public platform::Object {
    QB_OBJECT(KWCMediaGroupPresentationPagePlaceholder)
};
