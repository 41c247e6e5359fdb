#pragma once

#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"

/// A slider class with a label that shows its alternate text while a finger is on the slider:
/// `DJTSpeedSlider` and `DJTAlternateLabelSlider` are this over their slider and label
/// classes. The label is the owner's to place; the slider only switches it. Main thread.
template <class Base, class Label>
class DJTTouchLabelSlider : public Base {
public:
    using Base::Base;

    const platform::Ref<Label>& label() const noexcept { return m_label; }
    void setLabel(platform::Ref<Label> label) { m_label = std::move(label); }

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override
    {
        showAlternate(true);
        Base::touchesBegan(touches, event);
    }
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override
    {
        showAlternate(false);
        Base::touchesEnded(touches, event);
    }
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override
    {
        showAlternate(false);
        Base::touchesCancelled(touches, event);
    }
    void willMoveToWindow(platform::Window* window) override
    {
        // A slider taken away mid-touch hears no end: the label must not stay switched.
        if (window == nullptr) showAlternate(false);
        Base::willMoveToWindow(window);
    }

private:
    void showAlternate(bool alternate)
    {
        if (m_label) m_label->setAlternate(alternate);
    }

    platform::Ref<Label> m_label;
};
