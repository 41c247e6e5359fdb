#include "Pellucor/screens/VQMediaSectionViewController.h"

#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/RunLoop.h"

#include <cmath>

namespace {
constexpr const char* kSpinnerTag = "spinner";
}  // namespace

const platform::ClassInfo& VQMediaSectionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSectionViewController>("VQMediaSectionViewController", platform::ViewController::staticClassInfo());
    return info;
}

VQMediaSectionViewController::VQMediaSectionViewController() = default;

VQMediaSectionViewController::~VQMediaSectionViewController() { platform::RunLoop::main().cancelPerforms(*this, kSpinnerTag); }

platform::Ref<VQPellucorViewController> VQMediaSectionViewController::libraryViewController() const { return _library.lock(); }

void VQMediaSectionViewController::setLibraryViewController(VQPellucorViewController* library)
{
    _library = platform::Weak<VQPellucorViewController>(library);
}

std::int32_t VQMediaSectionViewController::displayMode() const
{
    const auto library = libraryViewController();
    return library ? library->displayMode() : 0;
}

double VQMediaSectionViewController::bottomInset()
{
    return platform::DeviceProfile::current().isTablet() ? kTabletBottomInset : kPhoneBottomInset;
}

const platform::Ref<VQMediaPlaceholderView>& VQMediaSectionViewController::placeholderView()
{
    if (!_placeholder) _placeholder = platform::make<VQMediaPlaceholderView>(platform::Rect{});
    return _placeholder;
}

void VQMediaSectionViewController::showPlaceholderLabel(bool show, bool /*animate*/)
{
    _placeholderShown = show;
    const platform::Ref<VQMediaPlaceholderView>& placeholder = placeholderView();
    if (!show) {
        placeholder->removeFromSuperview();
        return;
    }
    if (!placeholder->superview()) {
        placeholder->setFrame(view()->bounds());
        view()->addSubview(placeholder);
    }
    placeholder->setAlpha(1.0);
}

const platform::Ref<platform::ActivityIndicatorView>& VQMediaSectionViewController::loadingView()
{
    if (!_spinner) _spinner = platform::make<platform::ActivityIndicatorView>();
    return _spinner;
}

void VQMediaSectionViewController::showLoadingView(bool show)
{
    const platform::Ref<platform::ActivityIndicatorView>& spinner = loadingView();
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.cancelPerforms(*this, kSpinnerTag);
    if (!show) {
        spinner->stopAnimating();
        spinner->removeFromSuperview();
        return;
    }
    const platform::Rect box = view()->bounds();
    const platform::Rect frame = spinner->frame();
    spinner->setFrame({std::floor((box.width - frame.width) / 2.0), std::floor((box.height - frame.height) / 2.0), frame.width, frame.height});
    if (spinner->superview()) view()->bringSubviewToFront(*spinner);
    else view()->addSubview(spinner);
    // A load that ends within the delay never shows the spinner.
    loop.performAfterDelay<VQMediaSectionViewController>(*this, platform::secondsToDuration(spinnerDelay()),
                                                         [](VQMediaSectionViewController& screen) { screen.loadingView()->startAnimating(); },
                                                         kSpinnerTag);
}
