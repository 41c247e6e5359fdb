#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Size.h"

#include <string>
#include <vector>

namespace platform {

class NavigationController;
class View;

/// Manages one screen's view: makes it on first use (`loadView`, then `viewDidLoad`), hears
/// when it appears and disappears, carries a title and the size it would like in a popover,
/// and holds child controllers (a navigation stack's). Its view's next responder; its own
/// next responder is the view's superview. Main thread.
class PLATFORM_API ViewController : public Responder {
    QB_OBJECT(ViewController)
public:
    static inline const Key kTitle{"title"};

    ViewController() = default;
    ~ViewController() override;

    /// The view, made on first use.
    Ref<View> view();
    bool isViewLoaded() const noexcept { return static_cast<bool>(_view); }
    void setView(Ref<View> view);

    /// Makes the view; the base makes a plain one. Overrides call `setView`.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title);
    /// The size the content would like when shown in a popover; zero leaves it to the popover.
    Size preferredContentSize() const noexcept { return _preferredContentSize; }
    void setPreferredContentSize(Size size) { _preferredContentSize = size; }

    Ref<ViewController> parentViewController() const { return _parent.lock(); }
    /// The navigation controller whose stack holds this controller, or null.
    Ref<NavigationController> navigationController() const;
    const std::vector<Ref<ViewController>>& childViewControllers() const noexcept { return _children; }
    void addChildViewController(const Ref<ViewController>& child);
    void removeFromParentViewController();

    Ref<Responder> nextResponder() const override;

protected:
    Ref<Window> responderWindow() const override;

private:
    Ref<View> _view;
    std::string _title;
    Size _preferredContentSize;
    Weak<ViewController> _parent;
    std::vector<Ref<ViewController>> _children;
};

}  // namespace platform
