#pragma once

#include "Platform/UI/Label.h"

#include <string>

/// A plain label that keeps a second text and shows it while `alternate` is set (a slider
/// shows its value there while the finger is down), its main text otherwise. Main thread.
class QBTAlternateLabel : public platform::Label {
    QB_OBJECT(QBTAlternateLabel)
public:
    static inline const platform::Key kAlternateText{"alternateText"};
    static inline const platform::Key kAlternate{"alternate"};

    QBTAlternateLabel() : QBTAlternateLabel(platform::Rect{}) {}
    explicit QBTAlternateLabel(platform::Rect frame) : Label(frame) {}

    /// The main text, shown unless `alternate` is set.
    void setText(std::string text) override;
    const std::string& alternateText() const noexcept { return m_alternateText; }
    /// Shown only while `alternate` is set.
    void setAlternateText(std::string text);
    bool alternate() const noexcept { return m_alternate; }
    void setAlternate(bool alternate);

    /// From an interface file: the text it brings becomes the main text.
    void awakeFromNib() override;

private:
    void show();

    std::string m_text;
    std::string m_alternateText;
    bool m_alternate = false;
};
