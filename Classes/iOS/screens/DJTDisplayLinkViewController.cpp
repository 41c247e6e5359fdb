/*
 * Drives per-frame drawing from a display link that follows the view's appearance and the
 * application's state. viewDidAppear creates the link if there is none and lets it run,
 * viewWillDisappear pauses it, and entering the background destroys it until shortly after the
 * return. Pause state and run-loop mode are kept in members, so a link made later takes them up.
 * Link ticks and manual refreshes first pass isOpenGLPermitted, which reads one background flag
 * shared by all these controllers.
 */
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Screen.h"

#include <chrono>
#include <functional>

namespace {

/// Whether the window is minimised; followed by every controller whose view loaded.
bool& applicationInBackground()
{
    static bool inBackground = false;
    return inBackground;
}

}  // namespace

const platform::ClassInfo& DJTDisplayLinkViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTDisplayLinkViewController>(
        "DJTDisplayLinkViewController", platform::ViewController::staticClassInfo());
    return info;
}

DJTDisplayLinkViewController::~DJTDisplayLinkViewController()
{
    // The observers below capture `this` directly, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
    if (m_displayLink) m_displayLink->invalidate();
}

void DJTDisplayLinkViewController::setupDisplayLink()
{
    // Lets both viewDidAppear and the delayed restart call this without ending up with two links.
    if (m_displayLink) return;
    m_displayLinkCounter = 0;
    // The link holds the controller weakly, so it does not keep it alive, and a tick after its end
    // does nothing.
    const platform::Weak<DJTDisplayLinkViewController> weak(this);
    m_displayLink = platform::DisplayLink::make([weak](platform::DisplayLink& link) {
        if (const auto controller = weak.lock()) controller->onDisplayLink(link);
    });
    const int maximum = platform::Screen::mainMaximumFramesPerSecond() > 0 ? platform::Screen::mainMaximumFramesPerSecond()
                                                                          : platform::DisplayLink::kDefaultFramesPerSecond;
    const std::int32_t interval = displayLinkFrameInterval();
    // The interval counts screen frames per callback: 2 on a 120 Hz screen asks for 60 a second, 3
    // on a 60 Hz one for 20. An interval of zero or less passes 0 and avoids the division.
    m_displayLink->setPreferredFramesPerSecond(interval > 0 ? maximum / interval : 0);
    if (m_displayLink->preferredFramesPerSecond() == 120) m_isUsingOptimized120FPS = true;
    // A pause requested while no link existed takes effect here.
    m_displayLink->setPaused(m_displayLinkPaused);
    m_displayLink->addToRunLoop(platform::RunLoop::main(), m_currentRunLoopMode);
}

void DJTDisplayLinkViewController::setDisplayLinkPaused(bool paused)
{
    if (paused == m_displayLinkPaused) return;
    if (m_displayLink) m_displayLink->setPaused(paused);
    m_displayLinkPaused = paused;
}

void DJTDisplayLinkViewController::setRunLoopMode(platform::RunLoopMode mode)
{
    if (mode == m_currentRunLoopMode) return;
    m_currentRunLoopMode = mode;
    if (m_displayLink) m_displayLink->addToRunLoop(platform::RunLoop::main(), mode);
}

void DJTDisplayLinkViewController::refreshDisplayLink()
{
    // The callback gets null in place of a link, so an override must not rely on having one.
    if (isOpenGLPermitted()) displayLinkCallback(nullptr);
}

void DJTDisplayLinkViewController::flushDisplayLink()
{
    if (isOpenGLPermitted()) displayLinkFlush();
}

void DJTDisplayLinkViewController::onDisplayLink(platform::DisplayLink& link)
{
    // A refused tick is not counted either; the counter holds drawn ticks since the link was made.
    if (!isOpenGLPermitted()) return;
    displayLinkCallback(&link);
    ++m_displayLinkCounter;
}

bool DJTDisplayLinkViewController::isOpenGLPermitted() const
{
    const QBTAppDelegate* delegate = QBTAppDelegate::sharedAppDelegate();
    // Until launching has finished, drawing is allowed whatever the flag says.
    if (!delegate || !delegate->appDidFinishLaunching()) return true;
    return !applicationInBackground();
}

void DJTDisplayLinkViewController::viewDidLoad()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        *this,
        [this](const platform::Notification&) {
            // The flag is set before the handler runs, so any permission check made inside the
            // handler already answers no.
            applicationInBackground() = true;
            applicationWillResignActive();
        },
        platform::kApplicationDidEnterBackgroundNotification);
    center.addObserver(
        *this,
        [this](const platform::Notification&) {
            applicationInBackground() = false;
            applicationDidBecomeActive();
        },
        platform::kApplicationWillEnterForegroundNotification);
    // Common modes keep the link ticking while the user drags or scrolls. This replaces a mode
    // chosen before the view loaded.
    m_currentRunLoopMode = platform::RunLoopMode::common;
    ViewController::viewDidLoad();
}

void DJTDisplayLinkViewController::viewWillAppear(bool animated)
{
    // Draws one frame ahead of the transition, so the view does not come in with old contents
    // while the link is absent or paused.
    refreshDisplayLink();
    ViewController::viewWillAppear(animated);
}

void DJTDisplayLinkViewController::viewDidAppear(bool animated)
{
    setupDisplayLink();
    if (!displayLinkDisableAutoPause()) setDisplayLinkPaused(false);
    ViewController::viewDidAppear(animated);
}

void DJTDisplayLinkViewController::viewWillDisappear(bool animated)
{
    if (!displayLinkDisableAutoPause()) setDisplayLinkPaused(true);
    ViewController::viewWillDisappear(animated);
}

void DJTDisplayLinkViewController::applicationWillResignActive()
{
    // The link is destroyed, not just paused, and m_displayLinkPaused stays as it was for the next
    // one. The flush is then called directly, because flushDisplayLink would be refused now that
    // the background flag is set.
    if (m_displayLink) m_displayLink->invalidate();
    m_displayLink = nullptr;
    // Still allowed at this moment: the views finish what they drew.
    displayLinkFlush();
}

void DJTDisplayLinkViewController::applicationDidBecomeActive()
{
    // If the view appears during the delay, viewDidAppear has already made the link and this call
    // returns at once. A controller whose view is hidden gets its link back paused.
    platform::RunLoop::main().performAfterDelay(
        *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kRecreateDelay)),
        std::function<void(DJTDisplayLinkViewController&)>([](DJTDisplayLinkViewController& controller) { controller.setupDisplayLink(); }));
}
