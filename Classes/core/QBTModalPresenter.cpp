/*
 * Holds the process-wide weak slot for the presenter, created on first call.
 */
#include "Classes/core/QBTModalPresenter.h"

platform::WeakInterface<QBTModalPresenter>& QBTModalPresenter::applicationPresenter()
{
    static platform::WeakInterface<QBTModalPresenter> presenter;
    return presenter;
}
