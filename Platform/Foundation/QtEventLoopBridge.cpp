/*
 * Drives a run loop's turns from Qt events. A single-shot timer and one read notifier per
 * descriptor all end in the same `onTurn` callback, while watch and scheduleTurn adjust what can
 * trigger it. Nested runs are kept on a stack so that an exit reaches the innermost one. When the
 * application goes away, detachActive destroys the shared Impl, after which the public operations
 * do nothing and isAttached returns false.
 */
#include "Platform/Foundation/QtEventLoopBridge.h"

#include "Platform/Foundation/Assert.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>

namespace platform {
namespace {
QtEventLoopBridge* activeBridge = nullptr;  // main thread
}

struct QtEventLoopBridge::Impl {
    // Declared first and so destroyed last, after the timer and notifiers whose handlers call it.
    std::function<void()> onTurn;
    std::unique_ptr<QTimer> turnTimer;
    std::unique_ptr<QSocketNotifier> wakeNotifier;
    std::map<int, std::unique_ptr<QSocketNotifier>> sourceNotifiers;
    std::vector<QEventLoop*> nestedLoops;

    std::unique_ptr<QSocketNotifier> makeNotifier(int fd)
    {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { onTurn(); });
        return notifier;
    }
};

bool QtEventLoopBridge::applicationExists() noexcept
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && application->thread() == QThread::currentThread();
}

QtEventLoopBridge::QtEventLoopBridge(int wakeFd, std::function<void()> onTurn) : _impl(std::make_unique<Impl>())
{
    QB_ASSERT(applicationExists());
    _impl->onTurn = std::move(onTurn);
    _impl->turnTimer = std::make_unique<QTimer>();
    _impl->turnTimer->setSingleShot(true);
    _impl->turnTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_impl->turnTimer.get(), &QTimer::timeout, [impl = _impl.get()] { impl->onTurn(); });
    _impl->wakeNotifier = _impl->makeNotifier(wakeFd);
    // Qt objects must go before the application tears down the event dispatcher.
    activeBridge = this;
    qAddPostRoutine(&QtEventLoopBridge::detachActive);
}

QtEventLoopBridge::~QtEventLoopBridge()
{
    // The post routine stays registered, so the pointer is cleared to keep it from reaching a
    // destroyed bridge. A bridge made later keeps its own registration.
    if (activeBridge == this) activeBridge = nullptr;
}

void QtEventLoopBridge::detachActive()
{
    if (activeBridge == nullptr) return;
    QtEventLoopBridge* bridge = std::exchange(activeBridge, nullptr);
    for (QEventLoop* loop : bridge->_impl->nestedLoops)
        if (loop) loop->exit();
    bridge->_impl.reset();
}

bool QtEventLoopBridge::isAttached() const noexcept
{
    return _impl != nullptr;
}

void QtEventLoopBridge::watch(const std::vector<int>& fds)
{
    if (!_impl) return;
    auto& notifiers = _impl->sourceNotifiers;
    // Descriptors that stay keep their notifier; a duplicate in `fds` finds the existing entry and
    // adds nothing.
    for (auto entry = notifiers.begin(); entry != notifiers.end();) {
        if (std::find(fds.begin(), fds.end(), entry->first) == fds.end()) entry = notifiers.erase(entry);
        else ++entry;
    }
    for (int fd : fds)
        if (!notifiers.contains(fd)) notifiers.emplace(fd, _impl->makeNotifier(fd));
}

void QtEventLoopBridge::scheduleTurn(std::optional<Duration> delay)
{
    if (!_impl) return;
    if (!delay) {
        _impl->turnTimer->stop();
        return;
    }
    // Round up: waking before the timer is due would only spin.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(*delay, Duration::zero()));
    // Starting again replaces a pending request. A delay of 1.2 ms becomes 2 ms, a negative one 0,
    // and one beyond 2^30 ms (about 12 days) is cut to that, which fits an int and merely brings
    // the turn early.
    _impl->turnTimer->start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(milliseconds.count(), 1 << 30)));
}

void QtEventLoopBridge::runNestedLoop()
{
    if (!_impl) return;
    // With no Qt loop running yet, this is the application's main loop, so that quit() and
    // everything else that expects exec() works; deeper runs are plain nested loops.
    if (QThread::currentThread()->loopLevel() == 0) {
        // A null entry stands for the application's own loop, which exitNestedLoop ends through
        // QCoreApplication.
        _impl->nestedLoops.push_back(nullptr);
        QCoreApplication::exec();
    } else {
        QEventLoop loop;
        _impl->nestedLoops.push_back(&loop);
        loop.exec();
    }
    // The bridge may have been detached while the loop ran, and the stack is then already gone.
    if (_impl) _impl->nestedLoops.pop_back();
}

void QtEventLoopBridge::exitNestedLoop()
{
    if (!_impl || _impl->nestedLoops.empty()) return;
    if (QEventLoop* loop = _impl->nestedLoops.back()) loop->exit();
    else QCoreApplication::exit(0);
}

}  // namespace platform
