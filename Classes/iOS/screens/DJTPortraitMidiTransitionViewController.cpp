/*
 * Provides a black root view that stretches its child controllers' views over itself, laying each
 * out at an unscaled size and then scaling it to fit, again on every layout pass of the root.
 */
#include "Classes/iOS/screens/DJTPortraitMidiTransitionViewController.h"

#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Platform/UI/Color.h"

namespace {

/// Fits its controller's child whenever the window changes size.
class TransitionRootView final : public platform::View {
public:
    explicit TransitionRootView(platform::Weak<DJTPortraitMidiTransitionViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutContent();
    }

private:
    platform::Weak<DJTPortraitMidiTransitionViewController> _controller;
};

}  // namespace

const platform::ClassInfo& DJTPortraitMidiTransitionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPortraitMidiTransitionViewController>(
        "DJTPortraitMidiTransitionViewController", platform::ViewController::staticClassInfo());
    return info;
}

DJTPortraitMidiTransitionViewController::~DJTPortraitMidiTransitionViewController() = default;

void DJTPortraitMidiTransitionViewController::loadView()
{
    auto root = platform::make<TransitionRootView>(platform::Weak<DJTPortraitMidiTransitionViewController>(this));
    root->setFrame({0, 0, 768, 1024});
    root->setBackgroundColor(platform::Color::blackColor());
    setView(root);
}

// The child's bounds are the view's size divided by the scale, so that scaling them fills the view
// exactly: at a scale of 0.5, a 768 by 1024 view gives the child 1536 by 2048 to lay out in. The
// scale must not be 0. The transform is reset before the bounds change, and the centre is set
// last. Children whose views are not loaded yet are skipped and so not forced to load.
void DJTPortraitMidiTransitionViewController::layoutContent()
{
    const platform::Size size = view()->bounds().size();
    const double scale = QBTMainViewController::scaleForSize(size);
    for (const auto& child : childViewControllers()) {
        if (!child->isViewLoaded()) continue;
        const platform::Ref<platform::View> content = child->view();
        content->setTransform(platform::AffineTransform::identity());
        content->setBounds({0, 0, size.width / scale, size.height / scale});
        content->setTransform(platform::AffineTransform::scale(scale, scale));
        content->setCenter({size.width / 2, size.height / 2});
    }
}
