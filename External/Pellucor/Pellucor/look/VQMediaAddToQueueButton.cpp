/*
 * Keeps the button's picture in step with its queued flag. The constructor starts with the
 * unqueued picture, and setInQueue stores the flag, announces it and then installs the matching
 * picture.
 */
#include "Pellucor/look/VQMediaAddToQueueButton.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQTThemeImages.h"

#include "Platform/UI/Color.h"

namespace {

/// Without a theme's images: the drawn add-to-queue picture, grey, or in the tint while queued.
platform::Ref<platform::Image> queueImage(bool inQueue)
{
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // The theme may be null or have no tint, so the queued look falls back to a fixed blue; the
    // unqueued grey does not depend on the theme.
    const platform::Ref<platform::Color> colour = inQueue ? (theme && theme->itunesTintColor() ? theme->itunesTintColor() : platform::Color::rgb(0.0, 0.48, 1.0))
                                                          : platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0);
    return VQTThemeImages::templateImageNamed(inQueue ? "icon-add-to-queue-active" : "icon-add-to-queue", *colour);
}

}  // namespace

const platform::ClassInfo& VQMediaAddToQueueButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaAddToQueueButton>("VQMediaAddToQueueButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaAddToQueueButton);

VQMediaAddToQueueButton::VQMediaAddToQueueButton()
{
    setImage(queueImage(false), platform::ControlState::normal);
}

void VQMediaAddToQueueButton::setInQueue(bool inQueue)
{
    // The flag changes between the two announcements, so an observer told of the change already
    // reads the new value. Setting the same value again announces it again.
    willChangeValueForKey("inQueue");
    _inQueue = inQueue;
    didChangeValueForKey("inQueue");
    // Both pictures go into the normal state's place, so the picture must be replaced on each
    // change; setting the flag alone would leave the old one showing.
    setImage(queueImage(inQueue), platform::ControlState::normal);
    setNeedsLayout();
}
