#pragma once
#include "Platform/Foundation/RunLoopMode.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>

/// A screen that works once a screen refresh: it owns a display link on the main loop (in the
/// common modes, so that it keeps firing while a control is dragged) and turns every
/// `displayLinkFrameInterval`-th refresh into a call of `displayLinkCallback`. The link pauses
/// while the view is off screen (unless `displayLinkDisableAutoPause`), is torn down when the
/// window is minimised, after its GL work was finished (`displayLinkFlush`), and is made again
/// 0.2 s after the window came back. Drawing waits while graphics may not run. Main thread.
class DJTDisplayLinkViewController : public platform::ViewController {
    QB_OBJECT(DJTDisplayLinkViewController)
public:
    /// The delay before a link is made again after the window came back.
    static constexpr double kRecreateDelay = 0.2;

    DJTDisplayLinkViewController() = default;
    ~DJTDisplayLinkViewController() override;

    /// Refreshes between two calls of the hook; 0 lets the screen choose.
    virtual std::int32_t displayLinkFrameInterval() const { return 1; }
    /// Whether the link keeps running while the view is off screen.
    virtual bool displayLinkDisableAutoPause() const { return false; }
    /// The work of one frame; `link` is null for a frame drawn outside the link.
    virtual void displayLinkCallback(platform::DisplayLink* link) {}
    /// Finishes the GL work of the views.
    virtual void displayLinkFlush() {}

    /// Makes the link unless there is one.
    void setupDisplayLink();
    const platform::Ref<platform::DisplayLink>& displayLink() const noexcept { return m_displayLink; }
    bool isDisplayLinkPaused() const noexcept { return m_displayLinkPaused; }
    void setDisplayLinkPaused(bool paused);
    void setRunLoopMode(platform::RunLoopMode mode);
    /// One frame now, with no link, when graphics may run.
    void refreshDisplayLink();
    void flushDisplayLink();
    /// The link's target.
    void onDisplayLink(platform::DisplayLink& link);
    /// Whether graphics may run: during the launch, and afterwards while the window is not
    /// minimised.
    bool isOpenGLPermitted() const;
    /// Calls of the hook since the link was made.
    std::uint32_t displayLinkCounter() const noexcept { return m_displayLinkCounter; }
    bool isUsingOptimized120FPS() const noexcept { return m_isUsingOptimized120FPS; }
    void setIsUsingOptimized120FPS(bool optimized) { m_isUsingOptimized120FPS = optimized; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    /// The window was minimised: the link goes, after the views finished their GL work.
    void applicationWillResignActive();
    /// The window came back: a link is made 0.2 s later.
    void applicationDidBecomeActive();

private:
    platform::Ref<platform::DisplayLink> m_displayLink;
    platform::RunLoopMode m_currentRunLoopMode = platform::RunLoopMode::common;
    std::uint32_t m_displayLinkCounter = 0;
    bool m_displayLinkPaused = false;
    bool m_isUsingOptimized120FPS = false;
};
