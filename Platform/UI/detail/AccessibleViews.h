#pragma once
// Inside the platform layer only.
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Weak.h"

#include <QAccessibleObject>

#include <map>
#include <vector>

class QWindow;

namespace platform {
class View;
class Window;
}

namespace platform::detail {

/// What the desktop's accessibility sees of a desktop window that shows a view tree: the
/// window, with the views that carry an accessibility label and are not hidden as its
/// children, in the tree's order (back to front), each with its label as name, a role from its
/// kind (button, slider, text), its place on screen and, for a slider, its value. Made by Qt's
/// accessibility for the window when asked; main thread.
class AccessibleViewWindow final : public QAccessibleObject {
public:
    AccessibleViewWindow(QWindow* window, Weak<platform::Window> views);
    ~AccessibleViewWindow() override;

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    /// The interface of `view`, one of the labelled views now on screen, or null.
    QAccessibleInterface* interfaceOfShownView(const View& view) const;

private:
    /// The labelled views now on screen, and interfaces for them (kept until their view goes).
    std::vector<Ref<View>> labelledViews() const;
    QAccessibleInterface* interfaceFor(const Ref<View>& view) const;

    QWindow* _window;
    Weak<platform::Window> _views;
    mutable std::map<const View*, QAccessible::Id> _elements;
};

}  // namespace platform::detail
