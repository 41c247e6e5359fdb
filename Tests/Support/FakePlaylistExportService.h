#pragma once
#include "Classes/decks/history/QBPlaylistExportService.h"

#include "Pellucor/model/VQCOperation.h"

#include <vector>

namespace qbtest {

/// Stands in for the streaming service: keeps every export asked of it; a test ends one with
/// `finish`, as the service would (it reports the outcome, then the operation finishes), and
/// `finishAll` ends what a test left running, so the one-at-a-time export queue goes on.
/// Install it with `QBPlaylistExportService::installed()`. Test thread.
class FakePlaylistExportService final : public platform::Object, public QBPlaylistExportService {
public:
    /// An export that runs until the test ends it, as one waiting for the service's answer does.
    class PendingExport final : public VQCOperation {
    public:
        void main() override {}  // asynchronous: running until told otherwise
    };
    struct Export {
        Request request;
        Completion completion;
        platform::Ref<PendingExport> operation;
    };

    bool isSessionValid() override { return sessionValid; }
    platform::Ref<platform::Operation> exportOperation(Request request, Completion completion) override;
    /// "spotify:playlist:ID" has the link "https://open.example/playlist/ID?a=1&b=2".
    std::optional<platform::URL> publicURLForSpotifyURL(const platform::URL& url) override;
    void finish(std::size_t index, const Outcome& outcome);
    void finishAll();

    bool sessionValid = true;
    std::vector<Export> exports;
};

}  // namespace qbtest
