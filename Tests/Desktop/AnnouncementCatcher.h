#pragma once
#include "Platform/UI/AccessibilityAnnouncer.h"

#include <QAccessible>
#include <QString>
#include <QVariant>

#include <vector>

namespace qbtest {

/// Catches, while it lives, what the window hosts announce to the desktop's accessibility, as
/// assistive technology would hear it: the kind of event, the element's name, a value change's
/// value and a state change's changed states. Main thread; one at a time.
class AnnouncementCatcher {
public:
    struct Heard {
        QAccessible::Event type;
        QString name;
        QVariant value;
        QAccessible::State changed;
    };

    AnnouncementCatcher();
    ~AnnouncementCatcher();
    AnnouncementCatcher(const AnnouncementCatcher&) = delete;
    AnnouncementCatcher& operator=(const AnnouncementCatcher&) = delete;

    static const std::vector<Heard>& heard();
    /// The announcements made for the element named `name`.
    static std::vector<Heard> heardFor(const QString& name);

private:
    static void hear(QAccessibleEvent* event);
    platform::AccessibilityAnnouncer::Sink _previous = nullptr;
};

}  // namespace qbtest
