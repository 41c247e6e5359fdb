#pragma once
#include "Classes/core/QBTModalPresenter.h"

#include "Platform/UI/ViewController.h"

#include <vector>

namespace qbtest {

/// Stands in for the window layer's modal screens: keeps what is shown and what is taken away.
/// Install it with `QBTModalPresenter::applicationPresenter()`. Test thread.
class ModalPresenterRecorder final : public platform::Object, public QBTModalPresenter {
public:
    void presentModalViewController(platform::Ref<platform::ViewController> controller, bool) override
    {
        presented.push_back(std::move(controller));
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override { dismissed.push_back(&controller); }

    std::vector<platform::Ref<platform::ViewController>> presented;
    std::vector<platform::ViewController*> dismissed;
};

}  // namespace qbtest
