/*
 * Builds the two media sources in the constructor and stores each under its own identifier, so
 * both exist from the start and each call of mediaSources() gives the same ones.
 */
#include "Pellucor/model/VQTPellucor.h"

#include "Pellucor/sources/KWTVideosSource.h"
#include "Pellucor/streaming/KWCSpotifySource.h"

const platform::ClassInfo& VQTPellucor::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTPellucor>("VQTPellucor", KWCPellucor::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTPellucor);

VQTPellucor::VQTPellucor()
{
    _mediaSources.emplace(std::string(KWCMediaSourceSpotifyIdentifier), platform::make<KWCSpotifySource>());
    _mediaSources.emplace(std::string(KWTMediaSourceVideosIdentifier), platform::make<KWTVideosSource>());
}
