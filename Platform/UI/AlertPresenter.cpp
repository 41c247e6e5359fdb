/*
 * Keeps one replaceable presenter for the process and logs alerts until another is installed.
 */
#include "Platform/UI/AlertPresenter.h"

#include "Platform/Foundation/Log.h"

namespace platform {

namespace {
std::shared_ptr<AlertPresenter>& slot()
{
    static std::shared_ptr<AlertPresenter> presenter = std::make_shared<AlertPresenter>();
    return presenter;
}
}  // namespace

AlertPresenter::~AlertPresenter() = default;

void AlertPresenter::presentAlert(const std::string& title, const std::string& message,
                                  const std::vector<std::string>&)
{
    log("Alert: %@: %@", title, message);
}

AlertPresenter& AlertPresenter::shared() { return *slot(); }

void AlertPresenter::setShared(std::shared_ptr<AlertPresenter> presenter)
{
    // The slot is never left null, because shared() dereferences it unchecked. A reference taken
    // from shared() earlier does not keep the replaced presenter alive.
    slot() = presenter ? std::move(presenter) : std::make_shared<AlertPresenter>();
}

}  // namespace platform
