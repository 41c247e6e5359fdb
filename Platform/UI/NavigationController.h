#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <vector>

namespace platform {

/// A stack of view controllers: the top one's view fills the space below a bar that shows
/// its title and, deeper than the root, a back button that pops it. Main thread.
class PLATFORM_API NavigationController : public ViewController {
    QB_OBJECT(NavigationController)
public:
    static constexpr double kBarHeight = 44.0;

    NavigationController() = default;
    explicit NavigationController(const Ref<ViewController>& root);

    const std::vector<Ref<ViewController>>& viewControllers() const noexcept { return _stack; }
    Ref<ViewController> topViewController() const { return _stack.empty() ? nullptr : _stack.back(); }
    void pushViewController(const Ref<ViewController>& controller, bool animated);
    /// Pops the top controller unless it is the root; gives the popped one or null.
    Ref<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    /// Replaces the stack (the last on top); an empty list leaves none.
    void setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated);
    /// Hides the bar (the content then fills the whole view) or shows it again.
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isNavigationBarHidden() const noexcept { return _barHidden; }
    /// Called just before a screen comes on top (pushed, popped to, or set), with the animation flag.
    void setWillShowHandler(std::function<void(ViewController& shown, bool animated)> handler) { _willShow = std::move(handler); }
    /// Shows the top screen's title and bar items again after they changed.
    void refreshBarItems();

    void loadView() override;
    /// The top screen appears and disappears with the stack (once: a screen the stack has
    /// just shown is not told again). Screens pushed, popped or set come and go with their
    /// callbacks only while the stack is on screen.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// The bar across the top, whose background colour callers may set: the one given before
    /// the view loaded, else a plain one.
    Ref<View> navigationBar();
    /// Makes `bar` the bar across the top; only before the view loads (later it changes nothing).
    void setNavigationBar(Ref<View> bar);
    /// The bar's title label and back button.
    Ref<Label> titleLabel() const { return _titleLabel; }
    Ref<Button> backButton() const { return _backButton; }

private:
    void showTop(const Ref<ViewController>& leaving, bool animated);
    void backTapped(Control& sender);
    void showBarItems(ViewController& top);

    std::vector<Ref<ViewController>> _stack;
    Ref<Label> _titleLabel;
    Ref<Button> _backButton;
    Ref<View> _content;
    Ref<View> _bar;
    bool _barHidden = false;
    std::function<void(ViewController&, bool)> _willShow;
    AppearanceRelay _topAppearance;
};

}  // namespace platform
