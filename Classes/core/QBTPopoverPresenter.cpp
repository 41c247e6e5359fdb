/*
 * Holds the process-wide weak slot for the popover presenter.
 */
#include "Classes/core/QBTPopoverPresenter.h"

platform::WeakInterface<QBTPopoverPresenter>& QBTPopoverPresenter::applicationPresenter()
{
    static platform::WeakInterface<QBTPopoverPresenter> installed;
    return installed;
}
