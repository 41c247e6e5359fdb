#pragma once
#include "Platform/Foundation/Operation.h"

/// The base of the framework's operations whose work ends later, on another thread or in a
/// callback: a subclass reports its start with `setExecuting(true)` and its end, whatever
/// the outcome, with `setExecuting(false)`, which finishes it and lets its queue go on. An
/// operation never told so stays in its queue. Counted; any thread.
class VQCOperation : public platform::Operation {
    QB_OBJECT(VQCOperation)
public:
    /// Yes: the queue waits for the operation to say it has finished.
    bool isAsynchronous() const override { return true; }
    bool isConcurrent() const { return isAsynchronous(); }
    /// True marks the operation running; false marks it finished. Any thread.
    void setExecuting(bool executing);
};
