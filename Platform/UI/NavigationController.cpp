#include "Platform/UI/NavigationController.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace platform {

namespace {

/// The navigation controller's own view: bar on top, content below.
class NavigationView final : public View {
public:
    NavigationView(Ref<View> bar, Ref<View> content) : _bar(std::move(bar)), _content(std::move(content))
    {
        addSubview(_content);
        addSubview(_bar);
    }

    void layoutSubviews() override
    {
        const Rect box = bounds();
        _bar->setFrame({box.x, box.y, box.width, NavigationController::kBarHeight});
        _content->setFrame({box.x, box.y + NavigationController::kBarHeight, box.width,
                            std::max(0.0, box.height - NavigationController::kBarHeight)});
        for (const Ref<View>& page : _content->subviews()) page->setFrame(_content->bounds());
        const Rect bar = _bar->bounds();
        for (const Ref<View>& part : _bar->subviews()) {
            if (dynamic_cast<Button*>(part.get())) part->setFrame({8.0, 0.0, 80.0, bar.height});
            else part->setFrame({88.0, 0.0, std::max(0.0, bar.width - 176.0), bar.height});
        }
    }

private:
    Ref<View> _bar;
    Ref<View> _content;
};

}  // namespace

const ClassInfo& NavigationController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<NavigationController>("NavigationController", ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(NavigationController);

NavigationController::NavigationController(const Ref<ViewController>& root)
{
    if (root) pushViewController(root, false);
}

void NavigationController::loadView()
{
    auto bar = make<View>();
    bar->setBackgroundColor(Color::white(0.97));
    _titleLabel = make<Label>();
    _titleLabel->setFont(Font::boldSystemFont(17.0));
    _titleLabel->setTextAlignment(TextAlignment::center);
    _backButton = make<Button>();
    _backButton->setTitle("\u2039 Back", ControlState::normal);
    _backButton->setTitleColor(Color::rgb(0.0, 0.48, 1.0), ControlState::normal);
    _backButton->setTitleColor(Color::rgb(0.0, 0.48, 1.0, 0.4), ControlState::highlighted);
    _backButton->addTarget(*this, &NavigationController::backTapped, ControlEvent::touchUpInside);
    bar->addSubview(_titleLabel);
    bar->addSubview(_backButton);
    _content = make<View>();
    _content->setClipsToBounds(true);
    setView(make<NavigationView>(bar, _content));
    showTop(nullptr, false);
}

void NavigationController::pushViewController(const Ref<ViewController>& controller, bool animated)
{
    if (!controller) return;
    const Ref<ViewController> leaving = topViewController();
    addChildViewController(controller);
    _stack.push_back(controller);
    if (isViewLoaded()) showTop(leaving, animated);
}

Ref<ViewController> NavigationController::popViewController(bool animated)
{
    if (_stack.size() < 2) return nullptr;
    const Ref<ViewController> leaving = _stack.back();
    _stack.pop_back();
    leaving->removeFromParentViewController();
    if (isViewLoaded()) showTop(leaving, animated);
    return leaving;
}

void NavigationController::popToRootViewController(bool animated)
{
    if (_stack.size() < 2) return;
    const Ref<ViewController> leaving = _stack.back();
    while (_stack.size() > 1) {
        _stack.back()->removeFromParentViewController();
        _stack.pop_back();
    }
    if (isViewLoaded()) showTop(leaving, animated);
}

void NavigationController::showTop(const Ref<ViewController>& leaving, bool animated)
{
    const Ref<ViewController> top = topViewController();
    if (leaving && leaving != top && leaving->isViewLoaded()) {
        leaving->viewWillDisappear(animated);
        leaving->view()->removeFromSuperview();
        leaving->viewDidDisappear(animated);
    }
    if (top) {
        const Ref<View> page = top->view();
        top->viewWillAppear(animated);
        page->setFrame(_content->bounds());
        _content->addSubview(page);
        top->viewDidAppear(animated);
        _titleLabel->setText(top->title());
    } else {
        _titleLabel->setText({});
    }
    _backButton->setHidden(_stack.size() < 2);
    view()->setNeedsLayout();
}

void NavigationController::backTapped(Control&)
{
    popViewController(true);
}

}  // namespace platform
