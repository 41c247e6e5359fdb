/*
 * Joins a platform Window to a desktop window made by Qt. Mouse, pen, touch, wheel and key events
 * are translated and injected into the Window, with the pointer as finger 0. In the other
 * direction the Window's frame requests become update requests: the tree is drawn into its frame
 * buffer, the changed rectangles are marked, and the paint event copies them to the screen. Qt
 * positions are used as the Window's points, while the frame buffer is in device pixels, so the
 * scale is applied on the way between them. Accessibility is hooked up through functions installed
 * for the whole process, which find the right desktop window by search.
 */
#include "Platform/UI/WindowHost.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/AccessibilityAnnouncer.h"
#include "Platform/UI/AccessibilityNotices.h"
#include "Platform/UI/ForceTouch.h"
#include "Platform/UI/ApplicationStateMapper.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/detail/AccessibleViews.h"
#include "Platform/UI/detail/WindowAccess.h"

#include <QAccessible>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTabletEvent>
#include <QTouchEvent>

#include <chrono>
#include <cmath>

namespace platform {

namespace {

double nowInSeconds()
{
    // The main loop's clock, the one the Window uses when no time is given, so that times from
    // both can be compared.
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

KeyEvent keyEventOf(const QKeyEvent& event, bool press)
{
    KeyEvent key;
    key.isPress = press;
    key.isRepeat = event.isAutoRepeat();
    key.timestamp = nowInSeconds();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Each modifier is tested on its own, so combinations add up.
    if (modifiers & Qt::ShiftModifier) key.modifiers |= KeyEvent::shift;
    if (modifiers & Qt::ControlModifier) key.modifiers |= KeyEvent::control;
    if (modifiers & Qt::AltModifier) key.modifiers |= KeyEvent::alternate;
    if (modifiers & Qt::MetaModifier) key.modifiers |= KeyEvent::command;
    switch (event.key()) {
    case Qt::Key_Up: key.input = KeyEvent::kUpArrow; break;
    case Qt::Key_Down: key.input = KeyEvent::kDownArrow; break;
    case Qt::Key_Left: key.input = KeyEvent::kLeftArrow; break;
    case Qt::Key_Right: key.input = KeyEvent::kRightArrow; break;
    case Qt::Key_Escape: key.input = KeyEvent::kEscape; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.input = KeyEvent::kReturn; break;
    case Qt::Key_Tab: key.input = KeyEvent::kTab; break;
    case Qt::Key_Backspace: key.input = KeyEvent::kBackspace; break;
    default: {
        // Printable text is taken as typed, so Shift with A gives a capital. Control with A yields
        // an unprintable character; the key code then stands in and gives "a". Keys with neither
        // leave the input as it was.
        const QString text = event.text();
        if (!text.isEmpty() && text.front().isPrint()) key.input = text.toStdString();
        else if (event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde)
            key.input = QString(QChar(event.key())).toLower().toStdString();
    }
    }
    return key;
}

/// The desktop window: paints from the view tree's frame buffer and feeds input into it.
// QWindow's surface class has a `Window` of its own: ours is named in full here.
class RasterWindow final : public QRasterWindow {
public:
    RasterWindow(Ref<platform::Window> window, ApplicationStateMapper* states) : _window(std::move(window)), _states(states)
    {
        // Frame requests arrive later as an UpdateRequest event, so nothing is drawn inside the
        // call that changed the tree.
        _window->setFrameRequester([this] { requestUpdate(); });
        QObject::connect(this, &QWindow::activeChanged, this, [this] { focusChanged(); });
        QObject::connect(this, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (_states) _states->windowMinimizedChanged(state == Qt::WindowMinimized);
        });
        QObject::connect(this, &QWindow::screenChanged, this, [this](QScreen*) { followScreen(); });
    }

    // The Window is shared and can outlive this object; its requester captures `this` and has to
    // go first.
    ~RasterWindow() override { _window->setFrameRequester({}); }

    const Ref<platform::Window>& window() const { return _window; }

    // Counts paint events that had a buffer to copy, not frames drawn into it.
    std::uint64_t presented = 0;
    std::function<void()> onClose;
    std::function<void()> onFirstShow;
    std::function<void(const std::vector<URL>&, Point)> onDrop;

protected:
    bool event(QEvent* event) override
    {
        // There is no return in this branch: after the changes are drawn and marked, the event
        // goes on to the base class. The close, drag and drop branches apply only while their
        // handler is set; otherwise Qt's own behaviour stands.
        if (event->type() == QEvent::UpdateRequest) {
            drawChanges();
        } else if (event->type() == QEvent::Close && onClose) {
            event->ignore();   // the handler quits, or not
            onClose();
            return true;
        } else if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && onDrop) {
            // The cast holds for both types, since Qt's drag-enter event derives from its
            // drag-move event.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only a drag that carries URLs is accepted; others show as refused while they hover.
            if (drag->mimeData() && drag->mimeData()->hasUrls()) drag->acceptProposedAction();
            else drag->ignore();
            return true;
        } else if (event->type() == QEvent::Drop && onDrop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Local files go in as paths and other links as percent-encoded text. The list is
            // empty when nothing usable was dropped, and the handler is still called.
            std::vector<URL> urls;
            if (drop->mimeData())
                for (const QUrl& url : drop->mimeData()->urls())
                    urls.push_back(url.isLocalFile() ? URL::fileURL(url.toLocalFile().toStdString())
                                                     : URL::fromString(url.toString(QUrl::FullyEncoded).toStdString()));
            drop->acceptProposedAction();
            const QPointF at = drop->position();
            onDrop(urls, {at.x(), at.y()});
            return true;
        } else if (event->type() == QEvent::TouchCancel) {
            // Qt cancels the whole touch sequence, so every finger goes, the pointer's included.
            _window->cancelAllTouches();
            event->accept();
            return true;
        }
        return QRasterWindow::event(event);
    }

    void exposeEvent(QExposeEvent* event) override
    {
        // Qt also sends this event when the window stops being visible; nothing is drawn then.
        if (isExposed()) {
            // Taken out before it is called, so it runs once even if it leads to another expose.
            if (auto firstShow = std::exchange(onFirstShow, nullptr)) firstShow();
            // The scale has to be right before drawing, as it decides the buffer's size.
            followScreen();
            _window->setNeedsFullRedraw();
            // Drawn at once, not on request, so that the buffer is filled before the base class
            // handles the expose; painting with a null buffer would show nothing.
            _window->drawFrame();
        }
        QRasterWindow::exposeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // The frame's origin is always 0, as the Window fills the desktop window wherever that
        // lies on the screen.
        _window->setFrame({0.0, 0.0, static_cast<double>(width()), static_cast<double>(height())});
        followScreen();
        QRasterWindow::resizeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        const QImage& buffer = detail::WindowAccess::frameBuffer(*_window);
        if (buffer.isNull()) return;
        QPainter painter(this);
        // Pixels are copied, not blended, over what the window showed before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const double scale = _window->scale();
        for (const QRect& rect : event->region()) {
            // The region is in points and the buffer in pixels: at scale 2 the rectangle at 10, 20
            // of size 30 by 40 is read from 20, 40 at 60 by 80.
            const QRectF source(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
            painter.drawImage(QRectF(rect), buffer, source);
        }
        ++presented;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button acts as a finger.
        if (event->button() != Qt::LeftButton) return;
        _mouseDown = true;
        _pointer = event->position();
        touch(0, TouchPhase::began, _pointer);
        // Shift already held at the press brings the second finger at once, after the first has
        // landed.
        if (event->modifiers() & Qt::ShiftModifier) setSecondFinger(true);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Kept up to date even with no button down, though only a drag is passed on as a touch.
        _pointer = event->position();
        if (event->buttons() & Qt::LeftButton) touch(0, TouchPhase::moved, _pointer);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        // The position is updated first because the second finger lifts at `_pointer` as well.
        _pointer = event->position();
        touch(0, TouchPhase::ended, _pointer);
        setSecondFinger(false);
        _mouseDown = false;
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // A notch is 120 eighths of a degree; fine-grained wheels send parts of one.
        const double steps = event->angleDelta().y() / 120.0;
        const QPointF at = event->position();
        // A purely horizontal turn has 0 steps and is not offered. Whatever no view takes is
        // marked ignored, so Qt can pass it on.
        if (steps == 0.0 || !_window->injectWheel({at.x(), at.y()}, steps)) event->ignore();
    }

    void touchEvent(QTouchEvent* event) override
    {
        for (const QEventPoint& point : event->points()) {
            // Qt's point 0 becomes finger 1, so a touch and the mouse can be down together.
            const int id = point.id() + 1;   // 0 is the mouse's
            const TouchForce force = forceOf(*event, point);
            switch (point.state()) {
            case QEventPoint::Pressed: touch(id, TouchPhase::began, point.position(), force); break;
            case QEventPoint::Updated: touch(id, TouchPhase::moved, point.position(), force); break;
            case QEventPoint::Released: touch(id, TouchPhase::ended, point.position(), force); break;
            // A stationary point has nothing new to tell and injects nothing.
            default: break;
            }
        }
        event->accept();   // no mouse events made up from the same fingers
    }

    /// A pen on a tablet is the pointer's finger, one that tells how hard it presses; a pen
    /// hovering or pressing another button is left to the mouse events made up from it.
    void tabletEvent(QTabletEvent* event) override
    {
        // An event without points gives no force.
        const TouchForce force = event->points().isEmpty() ? TouchForce{} : forceOf(*event, event->points().first());
        const QPointF at = event->position();
        switch (event->type()) {
        case QEvent::TabletPress:
            // The pen and the mouse share finger 0, so a pen press is refused while that finger is
            // already down.
            if (event->button() != Qt::LeftButton || _mouseDown) return event->ignore();
            // Both flags are set: one marks the finger as down, which Shift depends on, the other
            // lets the pen's moves and release through.
            _penDown = _mouseDown = true;
            _pointer = at;
            touch(0, TouchPhase::began, at, force);
            break;
        case QEvent::TabletMove:
            // A hovering pen, or one whose press was refused, is left to the mouse events.
            if (!_penDown) return event->ignore();
            _pointer = at;
            touch(0, TouchPhase::moved, at, force);
            break;
        case QEvent::TabletRelease:
            // Letting go of another pen button does not lift the finger.
            if (!_penDown || event->button() != Qt::LeftButton) return event->ignore();
            _pointer = at;
            touch(0, TouchPhase::ended, at, force);
            setSecondFinger(false);
            _penDown = _mouseDown = false;
            break;
        default: return event->ignore();
        }
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Shift adds the second finger only during a press, and the key is still injected as a
        // key. Auto-repeat is skipped, as it is no new press.
        if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && _mouseDown) setSecondFinger(true);
        if (!_window->injectKey(keyEventOf(*event, true))) event->ignore();
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        // Needs no check for a press: lifting a finger that is not down does nothing.
        if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) setSecondFinger(false);
        if (!_window->injectKey(keyEventOf(*event, false))) event->ignore();
    }

private:
    void touch(int id, TouchPhase phase, const QPointF& position, TouchForce force = {})
    {
        // Stamped with the loop's clock, not the Qt event's own time, so that tap intervals are
        // measured on one clock.
        _window->injectTouch(id, phase, {position.x(), position.y()}, nowInSeconds(), force);
    }

    /// The pressure of `point`, out of 1, when its device measures it; none otherwise (Qt
    /// reports a full press for devices that cannot tell).
    static TouchForce forceOf(const QPointerEvent& event, const QEventPoint& point)
    {
        const QInputDevice* device = event.device();
        if (!device || !device->hasCapability(QInputDevice::Capability::Pressure)) return {};
        return {point.pressure(), 1.0};
    }

    /// The held modifier's finger lands where the pointer is, and stays there until it lifts.
    void setSecondFinger(bool down)
    {
        // Repeated calls change nothing, so each release path can lift the finger without asking
        // whether it is down. Landing and lifting both use `_pointer`, which callers update
        // beforehand.
        if (down == _secondFinger) return;
        _secondFinger = down;
        touch(platform::Window::kModifierTouchId, down ? TouchPhase::began : TouchPhase::ended, _pointer);
    }

    void drawChanges()
    {
        const std::vector<Rect> drawn = _window->drawFrame();
        // An idle frame marks nothing, so no paint follows from here.
        if (drawn.empty()) return;
        const double scale = _window->scale();
        QRegion region;
        for (const Rect& rect : drawn) {
            // Back from pixels to points and rounded outwards: at scale 2, pixels 5 up to 9 are
            // points 2.5 to 4.5 and mark 2 up to 5.
            region += QRectF(rect.x / scale, rect.y / scale, rect.width / scale, rect.height / scale).toAlignedRect();
        }
        update(region);
    }

    void focusChanged()
    {
        // Without the focus the releases may never arrive, so fingers that are down are cancelled,
        // not left hanging.
        if (isActive()) _window->makeKey();
        else _window->cancelAllTouches();
        if (_states) _states->windowFocusChanged(isActive());
    }

    void followScreen()
    {
        const double scale = devicePixelRatio();
        // Costs nothing when the scale is unchanged, so this can run on every expose, resize and
        // change of screen.
        _window->setScale(scale);
        if (const QScreen* shown = screen()) {
            // Refresh rates are rounded to whole numbers: 59.94 becomes 60.
            const QSize size = shown->size();
            Screen::setMain(scale, {static_cast<double>(size.width()), static_cast<double>(size.height())},
                            static_cast<int>(std::lround(shown->refreshRate())));
        }
        // Every pointer peeks at a list's row by holding it, and presses through by letting go
        // on the card; a screen or pen that tells its pressure also by pressing hard.
        ForceTouch::setAvailable(true);
    }

    Ref<platform::Window> _window;
    // Not owned, and null when nobody follows the application's state.
    ApplicationStateMapper* _states;
    // The last place of the mouse or pen, in points.
    QPointF _pointer;
    // Finger 0 is down, by mouse or by pen.
    bool _mouseDown = false;
    // It is the pen that holds finger 0.
    bool _penDown = false;
    bool _secondFinger = false;
};

/// Qt's accessibility asks this for every object it is to describe: our windows answer with
/// their labelled views.
QAccessibleInterface* accessibleViewWindow(const QString&, QObject* object)
{
    // Objects other than our windows get null, which leaves them to Qt's other factories. The
    // interface holds its Window weakly, as Qt decides how long the interface lives.
    auto* window = dynamic_cast<RasterWindow*>(object);
    return window ? new detail::AccessibleViewWindow(window, Weak<platform::Window>(window->window().get())) : nullptr;
}

/// A labelled view on screen changed: assistive technology that reads its window hears of it,
/// a slider with its new value, a control as a change of its checked and enabled states.
/// Nothing is looked up while nobody listens.
void announceChange(View& view, AccessibilityNotices::Change change)
{
    if (!AccessibilityAnnouncer::isListening()) return;
    const Ref<platform::Window> shownIn = view.window();
    if (!shownIn) return;
    // A view knows its Window but not the desktop window around it, so the top-level windows are
    // searched for the one that shows it.
    for (QWindow* each : QGuiApplication::topLevelWindows()) {
        auto* raster = dynamic_cast<RasterWindow*>(each);
        if (!raster || raster->window().get() != shownIn.get()) continue;
        auto* accessible = dynamic_cast<detail::AccessibleViewWindow*>(QAccessible::queryAccessibleInterface(raster));
        QAccessibleInterface* element = accessible ? accessible->interfaceOfShownView(view) : nullptr;
        // A view that has no accessible element on screen is passed over in silence.
        if (!element) return;
        if (change == AccessibilityNotices::Change::value) {
            QAccessibleValueInterface* value = element->valueInterface();
            if (!value) return;
            // Carries the value read now, so the change must already be in place when the notice
            // comes.
            QAccessibleValueChangeEvent event(element, value->currentValue());
            AccessibilityAnnouncer::announce(event);
        } else {
            // These flags name which states may have changed, not what they are now; the listener
            // reads the current ones from the element.
            QAccessible::State changed;
            changed.checked = true;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(element, changed);
            AccessibilityAnnouncer::announce(event);
        }
        return;
    }
}

}  // namespace

struct WindowHost::Impl {
    std::unique_ptr<RasterWindow> window;
};

WindowHost::WindowHost(Ref<Window> window, ApplicationStateMapper* states) : _impl(std::make_unique<Impl>())
{
    // Qt forgets its factories with each application object; it keeps one of each.
    QAccessible::installFactory(accessibleViewWindow);
    AccessibilityNotices::setListener(announceChange);
    // `window` is moved from here, which is why the frame below is read through the new object.
    _impl->window = std::make_unique<RasterWindow>(std::move(window), states);
    const Rect frame = _impl->window->window()->frame();
    // An empty frame leaves the size to Qt. Either way the resize event later sets the Window's
    // frame to the size it really got.
    if (!frame.isEmpty())
        _impl->window->resize(static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height)));
}

// Defined here because Impl is complete only in this file. Destroying the desktop window also
// takes its requester off the Window.
WindowHost::~WindowHost() = default;

const Ref<Window>& WindowHost::window() const noexcept
{
    return _impl->window->window();
}

void WindowHost::setDropHandler(std::function<void(const std::vector<URL>& urls, Point location)> handler)
{
    // An empty handler turns drops off again, as the event code tests it each time.
    _impl->window->onDrop = std::move(handler);
}

void WindowHost::setTitle(const std::string& title)
{
    _impl->window->setTitle(QString::fromStdString(title));
}

void WindowHost::resize(Size points)
{
    // Fractions round up, so 300.5 points become 301. The Window's own frame follows when the
    // resize event arrives.
    _impl->window->resize(static_cast<int>(std::ceil(points.width)), static_cast<int>(std::ceil(points.height)));
}

void WindowHost::show()
{
    // Nothing is drawn yet; the first frame comes with the expose event.
    _impl->window->show();
}

void WindowHost::hide()
{
    _impl->window->hide();
}

void WindowHost::requestActivate()
{
    _impl->window->requestActivate();
}

bool WindowHost::isActive() const
{
    return _impl->window->isActive();
}

bool WindowHost::isExposed() const
{
    return _impl->window->isExposed();
}

double WindowHost::scale() const
{
    // Asked of Qt directly, so it can be ahead of the Window's own scale until the next expose,
    // resize or change of screen.
    return _impl->window->devicePixelRatio();
}

std::uint64_t WindowHost::framesPresented() const noexcept
{
    return _impl->window->presented;
}

std::uintptr_t WindowHost::nativeId() const
{
    // Qt creates the native window on this call if there is none yet.
    return static_cast<std::uintptr_t>(_impl->window->winId());
}

void WindowHost::setCloseHandler(std::function<void()> handler)
{
    // While a handler is set the window does not close by itself; the handler decides what
    // happens.
    _impl->window->onClose = std::move(handler);
}

void WindowHost::setFirstShowHandler(std::function<void()> handler)
{
    // Runs at the next expose, before that frame is drawn, and then is dropped.
    _impl->window->onFirstShow = std::move(handler);
}

}  // namespace platform
