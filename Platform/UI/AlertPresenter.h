#pragma once
#include "Platform/Foundation/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Shows an alert of a title, a message and its buttons to the user. Until the interface
/// draws alerts, the shared presenter writes the title and the message to the log; tests
/// install one that keeps what it was asked to show. Main thread.
class PLATFORM_API AlertPresenter {
public:
    virtual ~AlertPresenter();

    /// Logs "Alert: <title>: <message>"; subclasses show it instead.
    virtual void presentAlert(const std::string& title, const std::string& message,
                              const std::vector<std::string>& buttons);

    /// The presenter alerts go to.
    static AlertPresenter& shared();
    /// Makes `presenter` the shared one; null puts the logging presenter back.
    static void setShared(std::shared_ptr<AlertPresenter> presenter);
};

}  // namespace platform
