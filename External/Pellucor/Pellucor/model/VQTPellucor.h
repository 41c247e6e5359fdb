#pragma once
#include "Pellucor/model/KWCPellucor.h"

/// The framework's media library: the registry filled once, when it is made, with the
/// streaming source ("spotify") and the videos source ("videos"). The host makes one and
/// installs it as the shared library. Main thread.
class VQTPellucor : public KWCPellucor {
    QB_OBJECT(VQTPellucor)
public:
    VQTPellucor();

    const MediaSources& mediaSources() const override { return _mediaSources; }

private:
    MediaSources _mediaSources;
};
