#pragma once
#include "Pellucor/look/VQMediaNavigationTitleLabel.h"
#include "Pellucor/look/VQMediaThemeableLabel.h"
#include "Pellucor/look/VQMediaThemeableView.h"

#include <optional>
#include <string>

/// A library screen's title in its navigation bar: the title in the middle and, when there is
/// one, an information line under it (the time left to play, a count). On a phone held in
/// landscape with an information line the title is set smaller. Both texts are observable as
/// "title" and "info"; each change lays the view out at once. Main thread.
class VQMediaNavigationTitleView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaNavigationTitleView)
public:
    static inline const platform::Key kTitle{"title"};
    static inline const platform::Key kInfo{"info"};

    VQMediaNavigationTitleView() = default;
    explicit VQMediaNavigationTitleView(platform::Rect frame);

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title);
    /// None: no information line.
    const std::optional<std::string>& info() const noexcept { return _info; }
    void setInfo(std::optional<std::string> info);

    /// Centred, on one line.
    platform::Ref<VQMediaNavigationTitleLabel> titleLabel() const;
    /// 11 points of the theme's font, centred; in the view only while there is a line to show.
    platform::Ref<VQMediaThemeableLabel> infoLabel() const;

    /// As wide as the wider text needs, as high as asked.
    platform::Size sizeThatFits(platform::Size size) const override;
    void layoutSubviews() override;

private:
    VQMediaNavigationTitleView& self() const;

    std::string _title;
    std::optional<std::string> _info;
    // Made on first use, also by the getters.
    mutable platform::Ref<VQMediaNavigationTitleLabel> _titleLabel;
    mutable platform::Ref<VQMediaThemeableLabel> _infoLabel;
};
