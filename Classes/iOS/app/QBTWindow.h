#pragma once
#include "Platform/UI/Color.h"
#include "Platform/UI/Window.h"

/// The main window: a platform window whose keys first go to the keyboard shortcuts. Main
/// thread.
class QBTWindow : public platform::Window {
    QB_OBJECT(QBTWindow)
public:
    QBTWindow() = default;

    /// The colour controls take their tint from.
    platform::Ref<platform::Color> tintColor() const { return m_tintColor; }
    void setTintColor(platform::Ref<platform::Color> color) { m_tintColor = std::move(color); }

    /// A press that matches a shortcut performs it; other keys go along the responder chain.
    bool keyPressed(const platform::KeyEvent& key) override;

private:
    platform::Ref<platform::Color> m_tintColor;
};
