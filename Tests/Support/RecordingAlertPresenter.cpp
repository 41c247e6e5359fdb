#include "Support/RecordingAlertPresenter.h"

namespace qbtest {

std::shared_ptr<RecordingAlertPresenter> RecordingAlertPresenter::install()
{
    // The shared slot holds the presenter; the test's pointer takes it out again on release.
    auto presenter = std::make_shared<RecordingAlertPresenter>();
    platform::AlertPresenter::setShared(presenter);
    return std::shared_ptr<RecordingAlertPresenter>(presenter.get(), [presenter](RecordingAlertPresenter*) mutable {
        platform::AlertPresenter::setShared(nullptr);
        presenter.reset();
    });
}

RecordingAlertPresenter::~RecordingAlertPresenter() = default;

void RecordingAlertPresenter::presentAlert(const std::string& title, const std::string& message,
                                           const std::vector<std::string>&)
{
    _alerts.push_back({title, message});
}

}  // namespace qbtest
