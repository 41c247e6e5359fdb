/*
 * Holds one function pointer that, while set, receives announcements instead of Qt's accessibility
 * and counts as a listener. Installing returns the former pointer, so a caller can put it back.
 */
#include "Platform/UI/AccessibilityAnnouncer.h"

#include <QAccessible>

#include <utility>

namespace platform {

namespace {

AccessibilityAnnouncer::Sink installed = nullptr;

}  // namespace

AccessibilityAnnouncer::Sink AccessibilityAnnouncer::install(Sink sink) noexcept
{
    return std::exchange(installed, sink);
}

bool AccessibilityAnnouncer::isListening()
{
    return installed != nullptr || QAccessible::isActive();
}

void AccessibilityAnnouncer::announce(QAccessibleEvent& event)
{
    if (installed) installed(&event);
    else QAccessible::updateAccessibility(&event);
}

}  // namespace platform
