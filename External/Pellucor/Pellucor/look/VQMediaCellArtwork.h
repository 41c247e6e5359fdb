#pragma once
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/UI/Image.h"

#include <functional>
#include <string>

/// The artwork of a music-library row (a song, or a collection through its representative
/// song): read off the main thread at the row's height, square, and kept in a cache of the
/// last few hundred pictures. A picture that cannot be read, or a read that fails, gives none
/// (the row shows its placeholder); a failure is logged and never leaves the queue.
class VQMediaCellArtwork {
public:
    /// One row's loads, on `queue`.
    explicit VQMediaCellArtwork(platform::Ref<platform::OperationQueue> queue) : _queue(std::move(queue)) {}
    ~VQMediaCellArtwork() { cancel(); }
    VQMediaCellArtwork(const VQMediaCellArtwork&) = delete;
    VQMediaCellArtwork& operator=(const VQMediaCellArtwork&) = delete;

    /// Cancels the row's load in flight and starts one for `entity`; a cached picture goes to
    /// `show` at once, a read one later on the main queue. Main thread.
    void start(const platform::Ref<platform::Object>& entity, const std::string& property, double side,
               std::function<void(platform::Ref<platform::Image>)> show);
    /// Cancels the load in flight; its picture is never shown.
    void cancel();
    /// The load in flight, if any.
    const platform::Ref<platform::Operation>& operation() const noexcept { return _operation; }

    /// The pictures kept.
    static constexpr std::size_t kCacheCountLimit = 300;

    /// The cached picture of `entity`'s `property` at `side` points, or none.
    static platform::Ref<platform::Image> cached(platform::Object& entity, const std::string& property, double side);
    /// Reads the picture on `queue` and hands it to `done` on the main queue, unless the
    /// returned operation was cancelled by then. Main thread.
    static platform::Ref<platform::Operation> load(platform::OperationQueue& queue, platform::Ref<platform::Object> entity,
                                                   std::string property, double side,
                                                   std::function<void(platform::Ref<platform::Image>)> done);
    /// Forgets every cached picture.
    static void clearCache();

private:
    platform::Ref<platform::OperationQueue> _queue;
    platform::Ref<platform::Operation> _operation;
};
