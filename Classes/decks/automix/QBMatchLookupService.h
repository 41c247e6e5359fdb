#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstddef>
#include <functional>
#include <optional>

class QBCSpotifyTrack;
class QBTrack;

/// The streaming service's recommendations as automix reaches them: whether its session is
/// valid, and the lookup of tracks that suit a seed track. Installed by the streaming client;
/// this desktop has no streaming session, so none is installed and automix reports Match as
/// not available. Tests install a fake. Main thread.
class QBMatchLookupService {
public:
    struct Seed {
        platform::Ref<QBTrack> track;
        double tempo = 0.0;   ///< the seed's displayed tempo, beats per minute
        std::size_t fetchCount = 0;
    };
    /// One recommendation; called on the main thread.
    using ResultHandler = std::function<void(const platform::Ref<QBCSpotifyTrack>& track)>;
    /// Called once, on any thread, when the lookup has ended: with the error, if any.
    using Completion = std::function<void(const std::optional<platform::Error>& error)>;

    virtual ~QBMatchLookupService() = default;
    virtual bool isSessionValid() = 0;
    /// The operation that looks up recommendations for `seed`, for automix's Match queue.
    virtual platform::Ref<platform::Operation> lookupOperation(Seed seed, ResultHandler onResult, Completion completion) = 0;

    /// The service in use, or none; held weakly.
    static platform::WeakInterface<QBMatchLookupService>& installed();
};
