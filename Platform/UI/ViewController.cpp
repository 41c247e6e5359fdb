/*
 * Runs a screen's life: its view is made on demand, its appearance callbacks are kept in order by
 * a four-state field, and its links to parent, children and modal partner are tied and undone.
 * `view()` drives loading, while the begin and end appearance calls drive the callbacks and
 * bracket the view changes of presenting and dismissing. Ownership runs downwards: a controller
 * holds its children and the one it presents strongly, and they point back weakly. Width class
 * lookups climb those back links, and changes travel down the children.
 */
#include "Platform/UI/ViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TabBarItem.h"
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
    // The window holds the cover among its subviews, so the cover would outlive its presenter and
    // go on taking touches if it stayed there.
    if (_presentationCover) _presentationCover->removeFromSuperview();
    if (_view) _view->setViewController(nullptr);
}

Ref<View> ViewController::view()
{
    // `viewDidLoad` runs with `_view` already set, so an override may call `view()` without
    // starting a second load.
    if (!_view) {
        loadView();
        if (!_view) setView(make<View>());
        viewDidLoad();
    }
    return _view;
}

void ViewController::setView(Ref<View> view)
{
    // Passing null unloads the view: the next `view()` loads afresh and runs `viewDidLoad` again.
    if (_view) _view->setViewController(nullptr);
    _view = std::move(view);
    if (_view) _view->setViewController(this);
}

void ViewController::loadView()
{
    if (_nibName.empty()) {
        setView(make<View>());
        return;
    }
    auto view = InterfaceLoader::load(_nibName, *this, _nibBundle ? *_nibBundle : Bundle::main());
    if (!view) {
        // The program's own resources are broken: say so and go on with an empty screen.
        log("Could not load the interface \"%@\": %@", _nibName, view.error().description());
        setView(make<View>());
        return;
    }
    setView(*view);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Turning back halfway is allowed: a screen still appearing that is told to disappear goes
    // straight to `viewWillDisappear`, with no `viewDidAppear` for that round.
    if (appearing == isOnScreen()) return;
    _transitionAnimated = animated;
    // Noted here too: an override need not call the base.
    if (appearing) {
        _appearance = Appearance::appearing;
        viewWillAppear(animated);
        _appearance = Appearance::appearing;
    } else {
        _appearance = Appearance::disappearing;
        viewWillDisappear(animated);
        _appearance = Appearance::disappearing;
    }
}

void ViewController::endAppearanceTransition()
{
    if (_appearance == Appearance::appearing) {
        _appearance = Appearance::appeared;
        viewDidAppear(_transitionAnimated);
        _appearance = Appearance::appeared;
    } else if (_appearance == Appearance::disappearing) {
        _appearance = Appearance::disappeared;
        viewDidDisappear(_transitionAnimated);
        _appearance = Appearance::disappeared;
    }
}

void ViewController::putChildOnScreen(ViewController& child, bool animated, const std::function<void()>& place)
{
    const bool tell = isOnScreen();
    if (tell) child.beginAppearanceTransition(true, animated);
    if (place) place();
    if (tell && _appearance == Appearance::appeared && child.appearance() == Appearance::appearing) child.endAppearanceTransition();
}

void ViewController::takeChildOffScreen(ViewController& child, bool animated, const std::function<void()>& remove)
{
    child.beginAppearanceTransition(false, animated);
    if (remove) remove();
    if (child.appearance() == Appearance::disappearing) child.endAppearanceTransition();
}

void ViewController::initWithPlatformNibName(std::string name, const Bundle* bundle)
{
    _nibName = name.empty() ? className() : std::move(name);
    // Kept as a bare pointer, so the bundle must live until the view is loaded.
    _nibBundle = bundle;
}

void ViewController::setTitle(std::string title)
{
    const ChangeNotice notice(*this, kTitle);
    _title = std::move(title);
    if (_navigationItem) _navigationItem->setTitle(_title);
}

Ref<NavigationItem> ViewController::navigationItem()
{
    if (!_navigationItem) {
        _navigationItem = make<NavigationItem>();
        _navigationItem->setTitle(_title);
    }
    return _navigationItem;
}

Ref<TabBarItem> ViewController::tabBarItem()
{
    if (!_tabBarItem) _tabBarItem = make<TabBarItem>(_title, nullptr, 0);
    return _tabBarItem;
}

void ViewController::setTabBarItem(Ref<TabBarItem> item)
{
    _tabBarItem = std::move(item);
}

UserInterfaceSizeClass ViewController::horizontalSizeClass()
{
    if (_overrideHorizontal) return *_overrideHorizontal;
    if (const Ref<ViewController> parent = parentViewController()) return parent->horizontalSizeClass();
    if (const Ref<ViewController> presenter = presentingViewController()) return presenter->horizontalSizeClass();
    // Reads `_view` rather than `view()`, so asking never loads the view; a root without one
    // answers regular.
    return _view ? horizontalSizeClassOf(*_view) : UserInterfaceSizeClass::regular;
}

void ViewController::setOverrideHorizontalSizeClass(std::optional<UserInterfaceSizeClass> sizeClass)
{
    if (_overrideHorizontal == sizeClass) return;
    // Read before the override is stored, as the old class can't be worked out afterwards. Forcing
    // the class that was inherited anyway tells nobody.
    const UserInterfaceSizeClass previous = horizontalSizeClass();
    _overrideHorizontal = sizeClass;
    noteSizeClassChange(previous);
}

void ViewController::noteSizeClassChange(UserInterfaceSizeClass previous)
{
    const UserInterfaceSizeClass now = horizontalSizeClass();
    if (now == previous) return;
    traitCollectionDidChange(previous);
    // The children are copied because a callback may add or remove some. One with its own override
    // is skipped with all below it, as its class does not depend on this one; the others inherited
    // `previous` too, so it holds for them.
    for (const Ref<ViewController>& child : std::vector<Ref<ViewController>>(_children))
        if (!child->_overrideHorizontal) child->noteSizeClassChange(previous);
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
    // Leaving the old parent first also keeps a child from being listed twice: adding one again
    // moves it to the end.
    child->removeFromParentViewController();
    _children.push_back(child);
    child->_parent = Weak<ViewController>(this);
}

void ViewController::removeFromParentViewController()
{
    const Ref<ViewController> parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last strong reference, so without this one the erase could
    // destroy the controller before `_parent` is cleared.
    const Ref<ViewController> keep = retained(this);
    auto& siblings = parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    _parent = Weak<ViewController>();
}

bool ViewController::presentViewController(const Ref<ViewController>& controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller || controller.get() == this || _presented || controller->presentingViewController()) return false;
    const Ref<Window> window = _view ? _view->window() : nullptr;
    if (!window) return false;
    // The cover takes every touch that misses the presented view, so the window beneath waits.
    auto cover = make<View>(window->bounds());
    const Ref<View> page = controller->view();
    if (controller->modalPresentationStyle() == ModalPresentationStyle::fullScreen) {
        page->setFrame(cover->bounds());
    } else {
        cover->setBackgroundColor(Color::white(0.0, 0.4));
        Size size = controller->preferredContentSize();
        // One missing dimension drops both: 300 by 0 becomes 540 by 620. With window bounds of
        // 1024 by 768 from the origin that sits at (242, 74); with 320 by 480 it is cut to 320 by
        // 480 at (0, 0).
        if (!(size.width > 0.0) || !(size.height > 0.0)) size = kFormSheetSize;
        const Rect area = cover->bounds();
        size = {std::min(size.width, area.width), std::min(size.height, area.height)};
        page->setFrame({area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height});
    }
    // Linked before any callback, so that in `viewWillAppear` the controller already finds its
    // presenter, and takes its width class from it when it has neither override nor parent.
    _presented = controller;
    controller->_presenting = Weak<ViewController>(this);
    _presentationCover = cover;
    controller->beginAppearanceTransition(true, animated);
    cover->addSubview(page);
    window->addSubview(cover);
    controller->endAppearanceTransition();
    if (completion) completion();
    return true;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    if (!_presented) {
        if (const Ref<ViewController> presenter = presentingViewController())
            return presenter->dismissViewControllerAnimated(animated, std::move(completion));
        if (completion) completion();
        return;
    }
    const Ref<ViewController> keep = retained(this);
    const Ref<ViewController> presented = std::move(_presented);
    // With A presenting B and B presenting C, a call on A takes C away first, then B; a call on B
    // takes C alone, and so does one on C.
    if (presented->_presented) presented->dismissViewControllerAnimated(false);
    presented->beginAppearanceTransition(false, animated);
    const Ref<View> cover = std::move(_presentationCover);
    if (presented->isViewLoaded()) presented->view()->removeFromSuperview();
    cover->removeFromSuperview();
    // Cleared between the two callbacks: `viewWillDisappear` still finds the presenter,
    // `viewDidDisappear` no longer does.
    presented->_presenting = Weak<ViewController>();
    presented->endAppearanceTransition();
    if (completion) completion();
}

Ref<Responder> ViewController::nextResponder() const
{
    // With no superview, or no view yet, the chain goes on at the parent controller; without a
    // parent it ends here.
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
