#pragma once
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewHeaderFooterView.h"

/// The header of a section of built-in effects in the effects chooser: a title beside an
/// icon, made from the interface file of its name. The chooser's table keeps it for reuse;
/// reused, it shows nothing until it is filled again. Main thread.
class DJTEffectsPanelBuiltInSectionHeaderView : public platform::TableViewHeaderFooterView {
    QB_OBJECT(DJTEffectsPanelBuiltInSectionHeaderView)
public:
    /// The interface file, and the identifier the chooser's table keeps the view under.
    static constexpr std::string_view kIdentifier = "DJTEffectsPanelBuiltInSectionHeaderView";

    DJTEffectsPanelBuiltInSectionHeaderView();
    ~DJTEffectsPanelBuiltInSectionHeaderView() override;

    // Outlets, not retained: the view tree holds them.
    platform::Ref<platform::Label> titleLabel() const { return m_titleLabel.lock(); }
    void setTitleLabel(platform::Ref<platform::Label> label);
    platform::Ref<platform::ImageView> iconView() const { return m_iconView.lock(); }
    void setIconView(platform::Ref<platform::ImageView> view);

    /// The file's first view, which holds the title and the icon.
    platform::Ref<platform::View> contentView() override;
    void prepareForReuse() override;

private:
    platform::Weak<platform::Label> m_titleLabel;
    platform::Weak<platform::ImageView> m_iconView;
};
