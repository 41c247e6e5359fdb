/*
 * Supplies the default behaviour of a single deck that its container slides in and out. The
 * questions about waveform and sampler log a message and answer no until a subclass overrides
 * them. willAnimateDeck and didAnimateDeck bracket a slide, turning layer rasterization on and off
 * again. Deck buttons are passed on to the container, which is held weakly.
 */
#include "Classes/iOS/screens/DJTAbstractDeckViewController.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/iOS/screens/DJTAbstractDeckContainerViewController.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"

const platform::ClassInfo& DJTAbstractDeckViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAbstractDeckViewController>("DJTAbstractDeckViewController",
                                                                                          platform::ViewController::staticClassInfo());
    return info;
}

DJTAbstractDeckViewController::DJTAbstractDeckViewController(std::int32_t turntableNumber, DJTAbstractDeckContainerViewController* container)
    : m_turntableNumber(turntableNumber), m_containerViewController(container)
{
}

DJTAbstractDeckViewController::~DJTAbstractDeckViewController() = default;

platform::Ref<DJTAbstractDeckContainerViewController> DJTAbstractDeckViewController::containerViewController() const
{
    return m_containerViewController.lock();
}

void DJTAbstractDeckViewController::logAbstract(const char* method) const
{
    // classInfo() names the class of the object itself, so the message points at the subclass that
    // lacks the override.
    platform::log("Abstract -[%@ %@] must be overridden in subclass", classInfo().name(), method);
}

bool DJTAbstractDeckViewController::isShowingWaveformView() const
{
    logAbstract("isShowingWaveformView");
    return false;
}

void DJTAbstractDeckViewController::showWaveformViewAnimated(bool, bool)
{
    logAbstract("showWaveformView:animated:");
}

bool DJTAbstractDeckViewController::isShowingSampler() const
{
    logAbstract("isShowingSampler");
    return false;
}

void DJTAbstractDeckViewController::showSamplerAnimated(bool, bool)
{
    logAbstract("showSampler:animated:");
}

void DJTAbstractDeckViewController::willAnimateDeck()
{
    // didAnimateDeck tests the same condition, so a deck that was not rasterized is left alone
    // afterwards too.
    if (QBDeviceInfo::isDualCoreOrBetter() || !isViewLoaded()) return;
    // The scale is set before rasterizing starts; at a layer's default scale of 1 the picture
    // would look blurred on a high-density screen.
    view()->layer()->setRasterizationScale(platform::Screen::mainScale());
    view()->layer()->setShouldRasterize(true);
}

void DJTAbstractDeckViewController::didAnimateDeck()
{
    if (QBDeviceInfo::isDualCoreOrBetter() || !isViewLoaded()) return;
    view()->layer()->setShouldRasterize(false);
}

void DJTAbstractDeckViewController::a_selectTurntable(platform::Control& sender)
{
    // The lock fails once the container has gone, and the tap then does nothing.
    if (const auto container = containerViewController())
        container->selectTurntableAnimated(static_cast<std::int32_t>(sender.tag()), true);
}
