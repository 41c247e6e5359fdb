#pragma once

#include "Platform/UI/AlertPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace qbtest {

/// Installs itself as the shared alert presenter while it lives and keeps each alert's title
/// and message. Test thread.
class RecordingAlertPresenter final : public platform::AlertPresenter {
public:
    struct Alert {
        std::string title;
        std::string message;
    };

    /// The presenter, installed; it is removed again when the returned pointer goes.
    static std::shared_ptr<RecordingAlertPresenter> install();
    ~RecordingAlertPresenter() override;

    void presentAlert(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) override;
    const std::vector<Alert>& alerts() const noexcept { return _alerts; }

private:
    std::vector<Alert> _alerts;
};

}  // namespace qbtest
