#pragma once
#include "Platform/Foundation/Assert.h"

#include <vector>

class SBSystemInfo;

/// Interface of the engine parts that follow the tempo. A part whose class answers bpmChanged()
/// joins its host's tempo-listener list (reached through the timing block) with
/// listenForTempo() at construction and leaves it on destruction; the host calls bpmChanged()
/// on every listener when the tempo changes. Render thread, like its host.
class SBBPMChangeInterface {
public:
    virtual ~SBBPMChangeInterface();
    /// The host's tempo changed to `bpm`; the new values are in the timing block.
    QB_REALTIME virtual void bpmChanged(double bpm) {}

protected:
    SBBPMChangeInterface() = default;
    SBBPMChangeInterface(const SBBPMChangeInterface&) = delete;
    SBBPMChangeInterface& operator=(const SBBPMChangeInterface&) = delete;
    /// Construction thread. Appends this part to the timing block's listener list.
    void listenForTempo(SBSystemInfo& timing);

private:
    std::vector<SBBPMChangeInterface*>* m_listeners = nullptr;
};
