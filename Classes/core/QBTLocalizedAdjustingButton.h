#pragma once
#include "Classes/core/QBTLocalizedAdjustingLabel.h"
#include "Platform/UI/Button.h"

/// A button whose neighbours make room when its translated title changes its width, as
/// `QBTLocalizedAdjustingLabel`'s do; a neighbouring button narrower than it takes its
/// width, keeping its right edge when it lies beside this button's left side. Main thread.
class QBTLocalizedAdjustingButton : public platform::Button, public QBTLocalizer::FrameFollower {
    QB_OBJECT(QBTLocalizedAdjustingButton)
public:
    using Button::Button;

    void setTitledElement(std::size_t index, const platform::Ref<platform::View>& element);
    platform::Ref<platform::View> titledElement(std::size_t index) const;

    void wasLocalizedWithOldFrame(platform::Rect oldFrame) override;

private:
    QBTLocalizedAdjustingLabel::TitledElements _titledElements;
};
