#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

class QBScratchingController;
class Turntable;

/// A deck node of a control model: the commands a controller mapping or an on-screen control
/// sends to one deck. This is the part the scratching needs: the node's scratching
/// controller, made on first use for its deck through the scratchable-deck adapter, of the
/// class the control model's user information names under "scratchingControllerClass"
/// (default and only allowed: QBScratchingSecondOrderController). Keeps its deck alive.
/// Main thread.
class QBMidiTurntable final : public platform::Object {
    QB_OBJECT(QBMidiTurntable)
public:
    static inline const platform::Key kScratchingController{"scratchingController"};

    /// The node of `turntable` in a control model whose user information is `userInfo`.
    QBMidiTurntable(Turntable& turntable, platform::ValueDictionary userInfo);
    ~QBMidiTurntable() override;

    Turntable& turntable() const noexcept { return *m_turntable; }
    /// The deck's scratching controller, made on the first call.
    QBScratchingController& scratchingController();

private:
    platform::Ref<Turntable> m_turntable;
    platform::ValueDictionary m_userInfo;
    platform::Ref<QBScratchingController> m_scratchingController;
};
