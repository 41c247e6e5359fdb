#include "Classes/iOS/screens/QBTMainViewController.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTRecordingPanelController.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>

namespace {

/// The root's view: fits its content whenever the window changes size.
class MainRootView final : public platform::View {
public:
    explicit MainRootView(platform::Weak<QBTMainViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutContent();
    }

private:
    platform::Weak<QBTMainViewController> _controller;
};

}  // namespace

const platform::ClassInfo& QBTMainViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTMainViewController>("QBTMainViewController",
                                                                                  DJTDisplayLinkViewController::staticClassInfo());
    return info;
}

QBTMainViewController::~QBTMainViewController() = default;

platform::Ref<DJTLandscapeViewController> QBTMainViewController::landscapeViewController()
{
    return nullptr;
}

platform::Ref<platform::ViewController> QBTMainViewController::currentViewController()
{
    return landscapeViewController();
}

DJTContentViewController* QBTMainViewController::currentContentViewController()
{
    const auto landscape = landscapeViewController();
    return landscape.get();
}

platform::Ref<platform::View> QBTMainViewController::turntableView(int turntable)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->turntableView(turntable) : nullptr;
}

platform::Ref<platform::View> QBTMainViewController::vinylAnimationContentView(int turntable)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->vinylAnimationContentView(turntable) : nullptr;
}

platform::Ref<platform::View> QBTMainViewController::vinylAnimationTurntableView(int turntable)
{
    if (m_isAnimatingViewTransition) return nullptr;
    DJTContentViewController* content = currentContentViewController();
    return content ? content->vinylAnimationTurntableView(turntable) : nullptr;
}

platform::Rect QBTMainViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->libraryButtonRectForTurntableNrInView(turntable, view) : platform::Rect{};
}

std::int32_t QBTMainViewController::turntableNumberAtWindowPoint(platform::Point point)
{
    const auto landscape = landscapeViewController();
    if (!landscape || !landscape->isViewLoaded()) return 0;
    for (std::int32_t turntable = 1; turntable <= 2; ++turntable) {
        const auto& controller = landscape->turntableViewController(turntable);
        if (!controller || !controller->isViewLoaded()) continue;
        const platform::Ref<platform::View> deck = controller->view();
        if (deck->bounds().contains(deck->convertPointFromView(point, nullptr))) return turntable;
        for (const platform::Ref<DJWaveFormView>& strip : {landscape->waveForm(turntable), landscape->overview(turntable)})
            if (strip && strip->bounds().contains(strip->convertPointFromView(point, nullptr))) return turntable;
    }
    return 0;
}

double QBTMainViewController::scaleForSize(platform::Size size)
{
    const double shorter = std::min(size.width, size.height);
    return shorter > 0.0 ? shorter / kLayoutWidth : 1.0;
}

void QBTMainViewController::loadView()
{
    auto root = platform::make<MainRootView>(platform::Weak<QBTMainViewController>(this));
    root->setFrame({0.0, 0.0, 1024.0, 768.0});
    root->setBackgroundColor(platform::Color::blackColor());
    m_contentView = platform::make<platform::View>(platform::Rect{0.0, 0.0, 1024.0, 768.0});
    m_contentView->setBackgroundColor(platform::Color::blackColor());
    root->addSubview(m_contentView);
    setView(root);
}

void QBTMainViewController::viewDidLoad()
{
    QBSingletonController::registerSharedInstanceForClass(platform::retained(this), classInfo());
    embedCurrentViewController();
    DJTDisplayLinkViewController::viewDidLoad();
}

void QBTMainViewController::embedCurrentViewController()
{
    const auto current = currentViewController();
    if (!current) return;
    addChildViewController(current);
    m_contentView->addSubview(current->view());
    layoutContent();
}

void QBTMainViewController::layoutContent()
{
    if (!isViewLoaded() || !m_contentView) return;
    const platform::Size size = view()->bounds().size();
    const double scale = scaleForSize(size);
    m_contentView->setTransform(platform::AffineTransform::identity());
    m_contentView->setBounds({0.0, 0.0, size.width / scale, size.height / scale});
    m_contentView->setTransform(platform::AffineTransform::scale(scale, scale));
    m_contentView->setCenter({size.width / 2.0, size.height / 2.0});
    for (const auto& child : childViewControllers())
        if (child->isViewLoaded()) child->view()->setFrame(m_contentView->bounds());
}

void QBTMainViewController::viewWillAppear(bool animated)
{
    DJTDisplayLinkViewController::viewWillAppear(animated);
    if (const auto current = currentViewController()) current->viewWillAppear(animated);
}

void QBTMainViewController::viewDidAppear(bool animated)
{
    DJTDisplayLinkViewController::viewDidAppear(animated);
    if (const auto current = currentViewController()) current->viewDidAppear(animated);
    if (m_didPostShowMainWindowNotification) return;
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), this);
    m_didPostShowMainWindowNotification = true;
}

void QBTMainViewController::viewWillDisappear(bool animated)
{
    if (const auto current = currentViewController()) current->viewWillDisappear(animated);
    DJTDisplayLinkViewController::viewWillDisappear(animated);
}

void QBTMainViewController::viewDidDisappear(bool animated)
{
    if (const auto current = currentViewController()) current->viewDidDisappear(animated);
    DJTDisplayLinkViewController::viewDidDisappear(animated);
}

void QBTMainViewController::displayLinkCallback(platform::DisplayLink*)
{
    if (_isUpdatingMeteringAndSliceValuesInModel) return;
    _isUpdatingMeteringAndSliceValuesInModel = true;
    const platform::Ref<QBTMainViewController> keep = platform::retained(this);
    platform::DispatchQueue::global(platform::QueuePriority::background).async([keep] {
        platform::DispatchQueue::main().async([keep] {
            if (const auto audio = QBAudioController::existingInstance()) {
                audio->updateMeteringInModel();
                audio->updateSliceInModel();
            }
            keep->_isUpdatingMeteringAndSliceValuesInModel = false;
        });
    });
}

namespace {

/// Shows a new `Panel`, the root of a navigation stack, in the application's popover.
template <class Panel>
void presentPanel(std::function<platform::Ref<Panel>()> make, platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [make = std::move(make)]() -> platform::Ref<platform::ViewController> {
            const platform::Ref<Panel> panel = make();
            if (!panel) return nullptr;
            auto navigation = platform::make<platform::NavigationController>(panel);
            panel->view();   // the panel sizes the popover from its rows
            return navigation;
        },
        rect, view, arrows, false);
}

}  // namespace

void QBTMainViewController::showRecordingPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel<DJTRecordingPanelController>([] { return platform::make<DJTRecordingPanelController>(); }, rect, view, arrows);
}

void QBTMainViewController::showSpotifyPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel<DJTHistorySessionPanelController>([] { return DJTHistorySessionPanelController::currentHistorySessionController(); }, rect,
                                                   view, arrows);
}

void QBTMainViewController::showAutomixPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel<DJTAutomixPanelController>([] { return platform::make<DJTAutomixPanelController>(); }, rect, view, arrows);
}
