#include "Platform/UI/AccessibilityNotices.h"

#include "Platform/UI/View.h"

namespace platform {

namespace {

AccessibilityNotices::Listener listening = nullptr;

}  // namespace

void AccessibilityNotices::setListener(Listener listener) noexcept
{
    listening = listener;
}

void AccessibilityNotices::post(View& view, Change change)
{
    // Assistive technology knows only labelled views.
    if (listening && !view.accessibilityLabel().empty()) listening(view, change);
}

}  // namespace platform
