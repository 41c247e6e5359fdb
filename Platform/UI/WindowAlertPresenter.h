#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/View.h"

#include <deque>

namespace platform {

class Window;

/// Puts alerts on screen inside a window: a panel with the title, the text and a row of
/// buttons (the cancel button first, on the left) over a dimmed window that takes every
/// touch while it shows. One alert at a time; alerts shown meanwhile wait their turn in
/// order. Install it with `AlertPresenter::installed()`; it holds its window weakly.
/// Main thread.
class PLATFORM_API WindowAlertPresenter final : public Object, public AlertPresenter {
    QB_OBJECT(WindowAlertPresenter)
public:
    static constexpr double kPanelWidth = 420.0;

    explicit WindowAlertPresenter(Window& window);
    ~WindowAlertPresenter() override;

    void presentAlert(AlertView& alert) override;
    void dismissAlert(AlertView& alert, bool animated) override;

    /// The alert on screen, or null.
    Ref<AlertView> currentAlert() const { return _current; }
    /// The dimmed cover of the alert on screen (its panel inside), or null.
    Ref<View> coverView() const { return _cover; }

private:
    void showNext();

    Weak<Window> _window;
    Ref<AlertView> _current;
    Ref<View> _cover;
    Ref<View> _retiredCover;
    std::deque<Ref<AlertView>> _waiting;
};

}  // namespace platform
