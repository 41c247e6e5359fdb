#include "Platform/UI/ViewController.h"

#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace platform {

const ClassInfo& ViewController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ViewController>("ViewController", Responder::staticClassInfo())
                                 .property(kTitle, &ViewController::title, &ViewController::setTitle);
    return info;
}

QB_REGISTER_CLASS(ViewController);

ViewController::~ViewController()
{
    if (_view) _view->setViewController(nullptr);
}

Ref<View> ViewController::view()
{
    if (!_view) {
        loadView();
        if (!_view) setView(make<View>());
        viewDidLoad();
    }
    return _view;
}

void ViewController::setView(Ref<View> view)
{
    if (_view) _view->setViewController(nullptr);
    _view = std::move(view);
    if (_view) _view->setViewController(this);
}

void ViewController::loadView()
{
    setView(make<View>());
}

void ViewController::setTitle(std::string title)
{
    const ChangeNotice notice(*this, kTitle);
    _title = std::move(title);
}

Ref<NavigationController> ViewController::navigationController() const
{
    for (Ref<ViewController> node = parentViewController(); node; node = node->parentViewController())
        if (auto navigation = dynamicRefCast<NavigationController>(node)) return navigation;
    return nullptr;
}

void ViewController::addChildViewController(const Ref<ViewController>& child)
{
    if (!child || child.get() == this) return;
    child->removeFromParentViewController();
    _children.push_back(child);
    child->_parent = Weak<ViewController>(this);
}

void ViewController::removeFromParentViewController()
{
    const Ref<ViewController> parent = parentViewController();
    if (!parent) return;
    const Ref<ViewController> keep = retained(this);
    auto& siblings = parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    _parent = Weak<ViewController>();
}

Ref<Responder> ViewController::nextResponder() const
{
    if (_view) {
        if (Ref<View> superview = _view->superview()) return superview;
    }
    return parentViewController();
}

Ref<Window> ViewController::responderWindow() const
{
    return _view ? _view->window() : nullptr;
}

}  // namespace platform
