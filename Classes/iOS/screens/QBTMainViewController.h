#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include <cstdint>

class DJTLandscapeViewController;

/// The main window's root: shows the deck layout that suits the window as its one child
/// (landscape while the window is wider than tall; the portrait layouts are not on the
/// desktop yet), scales it as on a 768-point tablet by min(width, height) / 768, announces
/// once that the main window is on screen (which starts the audio engine), and every fourth
/// screen refresh has the audio controller write the meters and slices into the model, one
/// update in flight. The rest of the program reaches the layout on screen through it. Main
/// thread.
class QBTMainViewController : public DJTDisplayLinkViewController, public DJTLibraryButtonRectProvider {
    QB_OBJECT(QBTMainViewController)
public:
    /// The width the layouts are drawn for, in points.
    static constexpr double kLayoutWidth = 768.0;

    QBTMainViewController() = default;
    ~QBTMainViewController() override;

    std::int32_t displayLinkFrameInterval() const override { return 4; }
    bool displayLinkDisableAutoPause() const override { return true; }
    void displayLinkCallback(platform::DisplayLink* link) override;
    /// Whether a meter update is in flight.
    bool isUpdatingMeteringAndSliceValuesInModel() const noexcept { return _isUpdatingMeteringAndSliceValuesInModel; }

    /// The layout on screen, as a controller and as its content protocol.
    platform::Ref<platform::ViewController> currentViewController();
    DJTContentViewController* currentContentViewController();
    /// Made on first use by the concrete class; the base has none.
    virtual platform::Ref<DJTLandscapeViewController> landscapeViewController();
    bool isShowingPortraitView() const noexcept { return m_isShowingPortraitView; }
    bool portraitMidiMode() const noexcept { return m_portraitMidiMode; }

    platform::Ref<platform::View> turntableView(int turntable);
    platform::Ref<platform::View> vinylAnimationContentView(int turntable);
    platform::Ref<platform::View> vinylAnimationTurntableView(int turntable);
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    /// The deck (1 or 2) whose deck view lies under `point` of the window, or 0.
    std::int32_t turntableNumberAtWindowPoint(platform::Point point);

    /// The factor the layouts are scaled by in a window of `size`.
    static double scaleForSize(platform::Size size);
    /// The view the layout sits in: scaled, filling the root view.
    const platform::Ref<platform::View>& contentView() const noexcept { return m_contentView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    /// The layout on screen hears the root's appearance and disappearance.
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Fits the content to the root view's size; the audio runs on.
    void layoutContent();

    /// The recordings, history and automix panels, each in a popover from `rect` of `view`.
    void showRecordingPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    void showSpotifyPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    void showAutomixPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);

private:
    void embedCurrentViewController();

    platform::Ref<platform::View> m_contentView;
    bool m_isShowingPortraitView = false;
    bool m_portraitMidiMode = false;
    bool m_isAnimatingViewTransition = false;
    bool m_didPostShowMainWindowNotification = false;
    bool _isUpdatingMeteringAndSliceValuesInModel = false;
};
