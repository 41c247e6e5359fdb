#pragma once
#include "Platform/UI/AlertView.h"

#include <vector>

namespace qbtest {

/// Stands in for the window layer: keeps the alerts shown and dismissed and lets a test
/// answer them (`clickButtonAtIndex`). Install it with `platform::AlertPresenter::installed()`.
/// Test thread.
class AlertViewRecorder final : public platform::Object, public platform::AlertPresenter {
    QB_OBJECT(AlertViewRecorder)
public:
    void presentAlert(platform::AlertView& alert) override { shown.emplace_back(&alert); }
    void dismissAlert(platform::AlertView& alert, bool) override { dismissed.emplace_back(&alert); }
    std::vector<platform::Ref<platform::AlertView>> shown;
    std::vector<platform::Ref<platform::AlertView>> dismissed;
};

}  // namespace qbtest
