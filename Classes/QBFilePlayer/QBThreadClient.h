#pragma once

/// What a feeder thread's client answers: the steps a QBAudioThreadManager runs for it, in
/// the order the clients were added. Implemented by the file players; every call comes on
/// the manager's feeder thread.
class QBThreadClient {
public:
    virtual ~QBThreadClient();

    /// The first round of the feeder thread's life is about to call this client.
    virtual void threadWillStart() = 0;
    /// One step of work (decoding into the ring buffer, carrying out requests).
    virtual void handlePrepareNextAudioBuffer() = 0;
    /// Whether the client has nothing more to do until it is woken again.
    virtual bool wantsToSleep() = 0;
    /// The feeder thread is about to wait for the doorbell.
    virtual void threadWillGoToSleep() = 0;
    /// The feeder thread is ending.
    virtual void threadWillExit() = 0;
};
