#pragma once

/// A deck's rate source while it is in scratching mode (the scratching controllers). The deck
/// owns it and asks it only whether it scratches. Main thread.
class QBRateDelegate {
public:
    virtual ~QBRateDelegate() = default;

    /// Whether a touch or jog scratch is driving the deck now.
    virtual bool isScratching() const = 0;
};
