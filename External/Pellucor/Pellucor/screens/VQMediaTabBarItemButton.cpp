/*
 * Lays out a tab's button: the title along the bottom and the picture centred near the top. The
 * base class lays out first, and its frames for both are then replaced.
 */
#include "Pellucor/screens/VQMediaTabBarItemButton.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <cmath>

const platform::ClassInfo& VQMediaTabBarItemButton::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaTabBarItemButton>("VQMediaTabBarItemButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTabBarItemButton);

void VQMediaTabBarItemButton::layoutSubviews()
{
    VQMediaThemeableButton::layoutSubviews();
    const platform::Rect box = bounds();
    const platform::Ref<platform::Label> title = titleLabel();
    const double titleHeight = std::ceil(title->sizeThatFits({box.width, box.height}).height);
    // In a box 49 high, a title 12 high starts at 35 and ends at 47.
    title->setFrame({0.0, box.height - titleHeight - 2.0, box.width, titleHeight});
    if (const platform::Ref<platform::ImageView> picture = imageView()) {
        const platform::Size size = picture->bounds().size();
        const bool largeTitle = title->font() && title->font()->pointSize() > 10.0;
        const double top = platform::DeviceProfile::current().isTablet() && largeTitle ? 2.0 : 3.0;
        // Rounded down to a whole point: a picture 25 wide in a place of 64 starts at 19, not
        // 19.5.
        picture->setFrame({std::floor((box.width - size.width) * 0.5), top, size.width, size.height});
    }
}
