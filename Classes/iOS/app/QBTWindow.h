#pragma once
#include "Platform/UI/Color.h"
#include "Platform/UI/Window.h"

/// The main window: a platform window whose keys first go to the keyboard shortcuts and whose
/// first subview, the root view controller's view, always fills it. Main thread.
class QBTWindow : public platform::Window {
    QB_OBJECT(QBTWindow)
public:
    /// The size the main window opens at, in points.
    static constexpr platform::Size kDefaultSize{1280.0, 800.0};

    QBTWindow() = default;
    explicit QBTWindow(platform::Rect frame) : Window(frame) {}

    /// The colour controls take their tint from.
    platform::Ref<platform::Color> tintColor() const { return m_tintColor; }
    void setTintColor(platform::Ref<platform::Color> color) { m_tintColor = std::move(color); }

    /// A press that matches a shortcut performs it; other keys go along the responder chain.
    bool keyPressed(const platform::KeyEvent& key) override;
    /// The root view takes the window's bounds: resizing re-lays the screen out.
    void layoutSubviews() override;

private:
    platform::Ref<platform::Color> m_tintColor;
};
