/*
 * Puts its own static function in as the accessibility announcer's sink while an object lives and
 * notes each event as plain values. The notes sit in one static list, since the sink has no object
 * to reach. The destructor puts the former sink back, so catchers must end in reverse order.
 */
#include "AnnouncementCatcher.h"

namespace qbtest {

namespace {

std::vector<AnnouncementCatcher::Heard>& caught()
{
    static std::vector<AnnouncementCatcher::Heard> events;
    return events;
}

}  // namespace

AnnouncementCatcher::AnnouncementCatcher()
{
    // The list outlives the object, so the last catcher's events are dropped before new ones can
    // arrive.
    caught().clear();
    _previous = platform::AccessibilityAnnouncer::install(&AnnouncementCatcher::hear);
}

AnnouncementCatcher::~AnnouncementCatcher()
{
    platform::AccessibilityAnnouncer::install(_previous);
}

const std::vector<AnnouncementCatcher::Heard>& AnnouncementCatcher::heard()
{
    return caught();
}

std::vector<AnnouncementCatcher::Heard> AnnouncementCatcher::heardFor(const QString& name)
{
    std::vector<Heard> found;
    for (const Heard& each : caught())
        if (each.name == name) found.push_back(each);
    return found;
}

void AnnouncementCatcher::hear(QAccessibleEvent* event)
{
    // An event without an element is still noted, under an empty name.
    QAccessibleInterface* element = event->accessibleInterface();
    Heard one{event->type(), element ? element->text(QAccessible::Name) : QString(), {}, {}};
    if (event->type() == QAccessible::ValueChanged) one.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    if (event->type() == QAccessible::StateChanged) one.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    caught().push_back(one);
}

}  // namespace qbtest
