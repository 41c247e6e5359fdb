/*
 * Gives session exports their common frame: main() marks the operation as executing and hands over
 * to the virtual exportSession(), which a subclass overrides to do the work. The override must
 * call setExecuting(false) on every path, since main() does nothing after it returns. The error
 * has its own lock, so it can be read while the export runs.
 */
#include "Pellucor/model/VQCHistorySessionExportOperation.h"

#include "Pellucor/model/VQMediaHistorySession.h"

const platform::ClassInfo& VQCHistorySessionExportOperation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQCHistorySessionExportOperation>("VQCHistorySessionExportOperation",
                                                                                              VQCOperation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQCHistorySessionExportOperation);

VQCHistorySessionExportOperation::VQCHistorySessionExportOperation(platform::Ref<platform::Object> sessionObject)
    : _sessionObject(std::move(sessionObject))
{
}

VQMediaHistorySession* VQCHistorySessionExportOperation::session() const noexcept
{
    // Null when there is no object or it is of another kind; the caller gets no ownership.
    return dynamic_cast<VQMediaHistorySession*>(_sessionObject.get());
}

std::optional<platform::Error> VQCHistorySessionExportOperation::error() const
{
    const std::lock_guard lock(_errorLock);
    return _error;
}

void VQCHistorySessionExportOperation::setError(std::optional<platform::Error> error)
{
    const std::lock_guard lock(_errorLock);
    _error = std::move(error);
}

void VQCHistorySessionExportOperation::main()
{
    setExecuting(true);
    exportSession();
}

// Exports nothing, but still ends the execution that main() began.
void VQCHistorySessionExportOperation::exportSession() { setExecuting(false); }
