#include "Classes/core/QBTPopoverPresenter.h"

namespace {

platform::WeakInterface<QBTPopoverPresenter>& installed()
{
    static platform::WeakInterface<QBTPopoverPresenter> presenter;
    return presenter;
}

}  // namespace

void QBTPopoverPresenter::setApplicationPresenter(platform::WeakInterface<QBTPopoverPresenter> presenter)
{
    installed() = std::move(presenter);
}

platform::WeakInterface<QBTPopoverPresenter>::Pinned QBTPopoverPresenter::applicationPresenter()
{
    return installed().lock();
}
