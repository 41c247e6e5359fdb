/*
 * Presents a window's labelled views to Qt accessibility as one flat list of children under a
 * window element. Every query about those children walks the view tree anew, so answers follow the
 * tree as it is now, while an element is made only when one is asked for. Elements are registered
 * with Qt, and the window element keeps their ids by view address, so a view gets the same element
 * again. An element holds its view weakly and reports itself invalid once the view is gone. The
 * walk also drops such elements, which has to happen before an address is looked up.
 */
#include "Platform/UI/detail/AccessibleViews.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace platform::detail {

namespace {

QString qString(const std::string& text)
{
    // The explicit length keeps text after an embedded null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// One labelled view; a slider also tells its value.
class AccessibleView final : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    AccessibleView(const Ref<View>& view, QAccessibleInterface* parent) : _view(view.get()), _parent(parent) {}

    bool isValid() const override { return static_cast<bool>(_view.lock()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _parent->window(); }
    QAccessibleInterface* parent() const override { return _parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller casts the void pointer back to the value interface, so it must point at that
        // base and not at the start of the object. Views other than sliders get null and so offer
        // no value.
        if (type == QAccessible::ValueInterface && slider()) return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }
    QVariant currentValue() const override
    {
        const Ref<Slider> shown = slider();
        return shown ? QVariant(double(shown->value())) : QVariant();
    }
    // Values come from the control model: assistive technology reads them, it does not set them.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override
    {
        const Ref<Slider> shown = slider();
        return shown ? QVariant(double(shown->maximumValue())) : QVariant();
    }
    QVariant minimumValue() const override
    {
        const Ref<Slider> shown = slider();
        return shown ? QVariant(double(shown->minimumValue())) : QVariant();
    }
    QVariant minimumStepSize() const override { return QVariant(); }

    QString text(QAccessible::Text kind) const override
    {
        const Ref<View> view = _view.lock();
        if (!view) return {};
        if (kind == QAccessible::Name) return qString(view->accessibilityLabel());
        if (kind == QAccessible::Value)
            if (const auto label = dynamicRefCast<Label>(view)) return qString(label->text());
        return {};
    }

    QRect rect() const override
    {
        const Ref<View> view = _view.lock();
        QWindow* shown = window();
        if (!view || !shown) return {};
        const Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
        // Rounds outwards to whole units so no edge is cut off: x 10.4 with width 20.2 ends at
        // 30.6 and becomes 10 to 31, width 21.
        const QRect local = QRectF(inWindow.x, inWindow.y, inWindow.width, inWindow.height).toAlignedRect();
        return {shown->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override
    {
        const Ref<View> view = _view.lock();
        // Slider is tested before Control, so a view that is both is told as a slider.
        if (dynamicRefCast<Slider>(view)) return QAccessible::Slider;
        if (dynamicRefCast<Control>(view)) return QAccessible::Button;
        if (dynamicRefCast<Label>(view)) return QAccessible::StaticText;
        return QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const Ref<View> view = _view.lock();
        if (!view) {
            state.invalid = true;
            return state;
        }
        if (const auto control = dynamicRefCast<Control>(view)) {
            state.disabled = !control->isEnabled();
            if (dynamicRefCast<Button>(view)) state.checked = control->isSelected();
        }
        return state;
    }

private:
    Ref<Slider> slider() const { return dynamicRefCast<Slider>(_view.lock()); }

    Weak<View> _view;
    // Not owned. The parent deletes its elements in its destructor, so this pointer holds for as
    // long as the element does.
    QAccessibleInterface* _parent;
};

// Adds a view before its subviews. A hidden view cuts off its whole branch, while one without a
// label is only left out itself and its subviews are still visited.
void collectLabelled(const Ref<View>& view, std::vector<Ref<View>>& into)
{
    if (view->isHidden()) return;
    if (!view->accessibilityLabel().empty()) into.push_back(view);
    for (const Ref<View>& subview : view->subviews()) collectLabelled(subview, into);
}

}  // namespace

AccessibleViewWindow::AccessibleViewWindow(QWindow* window, Weak<platform::Window> views)
    : QAccessibleObject(window), _window(window), _views(std::move(views))
{
}

AccessibleViewWindow::~AccessibleViewWindow()
{
    for (const auto& [view, id] : _elements) QAccessible::deleteAccessibleInterface(id);
}

std::vector<Ref<View>> AccessibleViewWindow::labelledViews() const
{
    std::vector<Ref<View>> views;
    if (const Ref<platform::Window> root = _views.lock()) collectLabelled(root, views);
    // Interfaces of views that went are let go.
    for (auto entry = _elements.begin(); entry != _elements.end();) {
        // Elements are found by view address, and a new view may be given a dead one's address.
        // Sweeping here, ahead of any lookup, keeps the new view from getting the old, invalid
        // element. Hidden views that still live keep theirs.
        const QAccessibleInterface* element = QAccessible::accessibleInterface(entry->second);
        if (element && element->isValid()) {
            ++entry;
        } else {
            QAccessible::deleteAccessibleInterface(entry->second);
            entry = _elements.erase(entry);
        }
    }
    return views;
}

QAccessibleInterface* AccessibleViewWindow::interfaceFor(const Ref<View>& view) const
{
    if (const auto found = _elements.find(view.get()); found != _elements.end())
        return QAccessible::accessibleInterface(found->second);
    // Registering hands the element to Qt's cache, so it is freed through its id and not with
    // delete.
    auto* element = new AccessibleView(view, const_cast<AccessibleViewWindow*>(this));
    _elements.emplace(view.get(), QAccessible::registerAccessibleInterface(element));
    return element;
}

// Checking against the current list first means a view that is unlabelled, hidden or under a
// hidden one gets null, and no element is made for it.
QAccessibleInterface* AccessibleViewWindow::interfaceOfShownView(const View& view) const
{
    const std::vector<Ref<View>> views = labelledViews();
    const auto shown = std::find_if(views.begin(), views.end(), [&view](const Ref<View>& each) { return each.get() == &view; });
    return shown == views.end() ? nullptr : interfaceFor(*shown);
}

QWindow* AccessibleViewWindow::window() const
{
    return _window;
}

QAccessibleInterface* AccessibleViewWindow::parent() const
{
    return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface* AccessibleViewWindow::child(int index) const
{
    const std::vector<Ref<View>> views = labelledViews();
    // The tree may have changed since the caller asked for the count, so the index is checked
    // against the fresh list.
    if (index < 0 || index >= static_cast<int>(views.size())) return nullptr;
    return interfaceFor(views[static_cast<std::size_t>(index)]);
}

int AccessibleViewWindow::childCount() const
{
    return static_cast<int>(labelledViews().size());
}

// Only looks up and creates nothing: an element not handed out by this window, or whose view is
// now hidden, gives -1.
int AccessibleViewWindow::indexOfChild(const QAccessibleInterface* child) const
{
    const std::vector<Ref<View>> views = labelledViews();
    for (std::size_t i = 0; i < views.size(); ++i)
        if (const auto found = _elements.find(views[i].get());
            found != _elements.end() && QAccessible::accessibleInterface(found->second) == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* AccessibleViewWindow::childAt(int x, int y) const
{
    // The frontmost labelled view under the point.
    const std::vector<Ref<View>> views = labelledViews();
    // Later entries are drawn in front, so the search runs from the end: with a panel followed by
    // the button inside it, a point on the button finds the button. The coordinates are the
    // screen's, as in the elements' rectangles.
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        QAccessibleInterface* element = interfaceFor(*view);
        if (element->rect().contains(x, y)) return element;
    }
    return nullptr;
}

QString AccessibleViewWindow::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Name ? _window->title() : QString();
}

QRect AccessibleViewWindow::rect() const
{
    return _window->geometry();
}

QAccessible::Role AccessibleViewWindow::role() const
{
    return QAccessible::Window;
}

QAccessible::State AccessibleViewWindow::state() const
{
    QAccessible::State state;
    state.active = _window->isActive();
    state.invisible = !_window->isVisible();
    return state;
}

}  // namespace platform::detail
