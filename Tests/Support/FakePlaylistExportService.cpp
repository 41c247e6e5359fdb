/*
 * Collects export requests together with their completions and hands back operations that keep
 * running until the test ends them. Ending one reports the outcome first and marks the operation
 * as no longer executing afterwards.
 */
#include "Support/FakePlaylistExportService.h"

#include <chrono>
#include <thread>

namespace qbtest {

platform::Ref<platform::Operation> FakePlaylistExportService::exportOperation(Request request, Completion completion)
{
    auto operation = platform::make<PendingExport>();
    exports.push_back({std::move(request), std::move(completion), operation});
    return operation;
}

std::optional<platform::URL> FakePlaylistExportService::publicURLForSpotifyURL(const platform::URL& url)
{
    const std::string uri = url.absoluteString();
    if (!uri.starts_with("spotify:playlist:")) return std::nullopt;
    // The prefix "spotify:playlist:" has 17 characters, so "spotify:playlist:abc" leaves "abc".
    return platform::URL::fromString("https://open.example/playlist/" + uri.substr(17) + "?a=1&b=2");
}

void FakePlaylistExportService::finish(std::size_t index, const Outcome& outcome)
{
    // The service answers once the queue has started the export (the queue runs on its own thread).
    const platform::Ref<PendingExport>& operation = exports.at(index).operation;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!operation->isExecuting() && !operation->isFinished() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    exports.at(index).completion(outcome);
    exports.at(index).operation->setExecuting(false);
}

void FakePlaylistExportService::finishAll()
{
    // Ends the operations without calling their completions.
    for (Export& pending : exports) pending.operation->setExecuting(false);
}

}  // namespace qbtest
