#pragma once

/// A deck's rate source while it is in scratching mode (the scratching controllers). Declared
/// beside the file player, which asks it whether a scratch drives the deck, and implemented
/// by the controllers above. The deck owns it and asks it only whether it scratches.
class QBRateDelegate {
public:
    virtual ~QBRateDelegate() = default;

    /// Whether a touch or jog scratch is driving the deck now.
    virtual bool isScratching() const = 0;
};
