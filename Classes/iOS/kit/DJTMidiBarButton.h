#pragma once

#include "Classes/iOS/kit/DJTButton.h"
#include "Platform/UI/ImageView.h"

/// A button of the controller bar: a disclosure arrow under its title, and a lock before the
/// title while the controller's mapping is locked. Its arrow view is made when it loads from
/// an interface file. Main thread.
class DJTMidiBarButton : public DJTButton {
    QB_OBJECT(DJTMidiBarButton)
public:
    static inline const platform::Key kLocked{"locked"};

    using DJTButton::DJTButton;

    /// Null until loaded.
    const platform::Ref<platform::ImageView>& disclosureImageView() const noexcept { return m_disclosureImageView; }
    bool isLocked() const noexcept { return m_locked; }
    void setLocked(bool locked);

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    bool m_locked = false;
    platform::Ref<platform::ImageView> m_disclosureImageView;
};
