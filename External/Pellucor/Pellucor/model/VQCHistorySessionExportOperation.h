#pragma once
#include "Pellucor/model/VQCOperation.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Progress.h"

#include <mutex>
#include <optional>
#include <string>

class VQMediaHistorySession;

/// One export of a played set: given the session, run once, counting its progress, and ending
/// with an error or without one. Each kind writes its own `exportSession`, which must end with
/// `setExecuting(false)`. The session and its object are held for the run. Counted; the error
/// may be read from any thread once the run is over.
class VQCHistorySessionExportOperation : public VQCOperation {
    QB_OBJECT(VQCHistorySessionExportOperation)
public:
    VQCHistorySessionExportOperation() = default;
    /// `sessionObject` answers VQMediaHistorySession.
    explicit VQCHistorySessionExportOperation(platform::Ref<platform::Object> sessionObject);

    VQMediaHistorySession* session() const noexcept;
    const platform::Ref<platform::Object>& sessionObject() const noexcept { return _sessionObject; }
    const platform::Ref<platform::Progress>& progress() const noexcept { return _progress; }
    /// The outcome: none on success and after a cancelled run.
    std::optional<platform::Error> error() const;

    /// Marks the operation running and exports.
    void main() override;
    /// The export itself; nothing in the base but finishing.
    virtual void exportSession();
    /// The URI of the playlist a playlist export filled; empty for other kinds and before.
    virtual std::string playlistURI() const { return {}; }

protected:
    void setError(std::optional<platform::Error> error);

private:
    platform::Ref<platform::Object> _sessionObject;
    platform::Ref<platform::Progress> _progress = platform::make<platform::Progress>();
    mutable std::mutex _errorLock;
    std::optional<platform::Error> _error;
};
