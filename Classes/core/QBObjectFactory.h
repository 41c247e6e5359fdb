#pragma once

#include <string>
#include <vector>

/// Creates the program's long-lived controllers once, in a fixed order, through the
/// singleton registry, sending each `awakeFromNib` before the next is made, so a controller
/// may rely on those above it being made and started. The launch uses the shared factory;
/// tests make their own with their own list. Main thread.
class QBObjectFactory {
public:
    /// A factory over `classNames`, in that order.
    explicit QBObjectFactory(std::vector<std::string> classNames);

    /// The shared factory over factoryClasses().
    static QBObjectFactory& shared();
    /// The controllers' class names in creation order, as a new list.
    static std::vector<std::string> factoryClasses();
    /// Runs the shared factory.
    static void createObjects() { shared().createAll(); }

    /// Creates every listed object once; a second run only logs. A name without a class
    /// logs the registry's warning and the run goes on.
    void createAll();
    /// Whether a run has completed.
    bool isDone() const noexcept { return _done; }

private:
    std::vector<std::string> _classNames;
    bool _done = false;
};
