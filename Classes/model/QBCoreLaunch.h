#pragma once

/// The application core's part of the launch: the start-up line, the factory settings, then
/// the long-lived controllers in their fixed order. Called once by main before the loop runs;
/// main thread.
class QBCoreLaunch {
public:
    QBCoreLaunch() = delete;

    /// Logs "quib <version> is running in <container>, with Pellucor <version>".
    static void logStartup();
    /// Registers the factory settings with the standard store and runs the object factory.
    static void start();
};
