/*
 * Builds the names of a pad's background images from its edit mode, colour and device, and loads
 * one for the normal and one for the pressed state. The colour and mode setters store their part
 * and then refresh the whole look through updateImages, while the prefix setter only stores. The
 * class info offers title and colour by key, with an absent title shown as an empty one.
 */
#include "Classes/iOS/kit/DJTSampleButton.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBPlatformResources.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

namespace {

constexpr std::int32_t kColors = 7;

platform::Ref<platform::Image> padImage(const std::string& name, const std::string& prefix)
{
    return platform::Image::named(
        QBPlatformResources::platformImageName(name, prefix, platform::Bundle::main(), platform::DeviceProfile::current()));
}

}  // namespace

const platform::ClassInfo& DJTSampleButton::staticClassInfo()
{
    // "title" and "color" are what a pad's model bindings show: the sample's name and colour.
    static const auto info =
        platform::ClassInfo::describe<DJTSampleButton>("DJTSampleButton", DJTButton::staticClassInfo())
            .property(
                kTitle, platform::ValueKind::string, [](platform::Object& o) { return platform::Value(static_cast<DJTSampleButton&>(o).title()); },
                [](platform::Object& o, const platform::Value& v) { static_cast<DJTSampleButton&>(o).setTitle(v.isNoneOrNull() ? std::string() : v.toString()); })
            .property(kColor, &DJTSampleButton::color, &DJTSampleButton::setColor);
    return info;
}

QB_REGISTER_CLASS(DJTSampleButton);

const char* DJTSampleButton::colorSuffix(std::int32_t color)
{
    // The colour index picks the suffix directly, so the order is fixed. A new colour also needs a
    // larger kColors and a look at the light title test in updateImages.
    static const char* const suffixes[kColors] = {"", "-orange", "-yellow", "-green", "-blue", "-purple", "-red"};
    // The remainder keeps the sign in C++: -1 gives -1, and adding 7 makes it 6, red. For 8 it
    // gives 1, and the second remainder brings 1 + 7 back to 1.
    return suffixes[((color % kColors) + kColors) % kColors];
}

void DJTSampleButton::setColor(std::int32_t color)
{
    m_color = ((color % kColors) + kColors) % kColors;   // a negative index wraps too
    updateImages();
}

void DJTSampleButton::setEditMode(bool editMode)
{
    m_editMode = editMode;
    updateImages();
}

void DJTSampleButton::updateImages()
{
    const std::string color = colorSuffix(m_color);
    const std::string device = QBDeviceInfo::iPhone4Inch() ? "-568h" : "";
    const std::string mode = m_editMode ? "button-sample2" : "button-sample";
    // The parts join as mode, colour, device: a blue pad in edit mode on a 4 inch phone asks for
    // button-sample2-blue-568h.png, and its pressed image has -pressed before the device part.
    setBackgroundImage(padImage(platform::format("%@%@%@.png", mode, color, device), m_imagePrefix), platform::ControlState::normal);
    setBackgroundImage(padImage(platform::format("%@%@-pressed%@.png", mode, color, device), m_imagePrefix),
                       platform::ControlState::highlighted);
    const bool light = m_color == 0 || m_color == 6;
    const platform::Ref<platform::Color> title = light ? platform::Color::whiteColor() : platform::Color::white(0.0, 0.7);
    setTitleColor(title, platform::ControlState::normal);
    setTitleColor(title->withAlpha(0.5), platform::ControlState::highlighted);
}
