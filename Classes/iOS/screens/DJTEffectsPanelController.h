#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Button;
class Control;
class Label;
class SegmentedControl;
class Slider;
class View;
}  // namespace platform
class FX;
class FXPack;
class Turntable;

/// The effects chooser of one effect slot of one deck: the effects of the packs of one kind
/// (sections 0 to 2) or the favourites (section 3), chosen by a segmented control; a row
/// chosen becomes the slot's effect and closes the panel. While editing, each row's star adds
/// its effect to the favourites or takes it away. Where the caller asks, sliders below the
/// list set the slot's parameter and wet/dry mix directly. Follows the slot's type,
/// parameter and wet/dry while it lives. Its views come from the interface file named after
/// the class. Main thread.
class DJTEffectsPanelController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
    QB_OBJECT(DJTEffectsPanelController)
public:
    static constexpr std::int64_t kFavoritesSection = 3;
    static constexpr platform::Size kPreferredContentSize{240, 220};
    /// The strings-table key of the text shown while the favourites are empty.
    static constexpr std::string_view kFavoritesPlaceholderKey = "FXFavoritesPlaceholder";

    DJTEffectsPanelController(platform::Ref<FX> fx, platform::Ref<Turntable> turntable);
    ~DJTEffectsPanelController() override;

    /// Deck `turntableNumber`'s slot named `fxName` ("fx1" to "fx3"), or null.
    static platform::Ref<FX> slotOfDeck(std::int32_t turntableNumber, const std::string& fxName);
    /// Opens the chooser of `fx` of deck `turntableNumber` in a navigation controller, in a
    /// popover anchored to `anchor`'s bounds (6 points in from top and bottom).
    static void presentForSlot(const platform::Ref<FX>& fx, std::int32_t turntableNumber, platform::View& anchor,
                               std::uint64_t permittedArrowDirections);

    const platform::Ref<FX>& fx() const noexcept { return m_fx; }
    const platform::Ref<Turntable>& turntable() const noexcept { return m_turntable; }
    std::int64_t selectedSection() const noexcept { return _selectedSection; }
    void setSelectedSection(std::int64_t section);
    bool showParameters() const;
    void setShowParameters(bool show);
    bool isEditing() const noexcept { return m_editing; }
    void setEditing(bool editing, bool animated);
    /// Whether the deck is not 1 or 2, or the slot is the deck's third.
    bool hideVisualEffects() const;
    /// The packs of the selected section's kind.
    std::vector<platform::Ref<FXPack>> fxPacks() const;
    std::int64_t sectionForSegmentedControlIndex(std::int64_t index) const;
    std::int64_t sectionSegmentedControlIndexForSection(std::int64_t section) const;

    // Outlets, filled from the interface file.
    const platform::Ref<platform::TableView>& tableView() const noexcept { return m_tableView; }
    void setTableView(platform::Ref<platform::TableView> view);
    const platform::Ref<platform::View>& footerView() const noexcept { return m_footerView; }
    void setFooterView(platform::Ref<platform::View> view);
    const platform::Ref<platform::View>& favoritesPlaceholderView() const noexcept { return m_favoritesPlaceholderView; }
    void setFavoritesPlaceholderView(platform::Ref<platform::View> view);
    const platform::Ref<platform::Slider>& parameterSlider() const noexcept { return m_parameterSlider; }
    void setParameterSlider(platform::Ref<platform::Slider> slider);
    const platform::Ref<platform::Slider>& wetDrySlider() const noexcept { return m_wetDrySlider; }
    void setWetDrySlider(platform::Ref<platform::Slider> slider);
    const platform::Ref<platform::SegmentedControl>& fxSectionSegmentedControl() const noexcept { return m_fxSectionSegmentedControl; }
    void setFxSectionSegmentedControl(platform::Ref<platform::SegmentedControl> control);
    /// The navigation bar's edit button (the right bar button item's view).
    const platform::Ref<platform::Button>& editButton() const noexcept { return m_editButton; }
    /// The distance from the table's bottom to the view's bottom.
    double tableViewBottomLayoutConstant() const noexcept { return m_tableViewBottomConstant; }

    // Actions.
    void a_sectionDidChange(platform::Control& sender);
    void a_fxParameterValueChanged(platform::Control& sender);
    void a_fxWetDryValueChanged(platform::Control& sender);
    void a_favouriteFX(platform::Control& sender);
    void a_toggleEditing(platform::Control& sender);

    void updatePlaceholderState();
    void showCurrentFX();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Table.
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    /// The effect type shown in the row at `indexPath`, or empty.
    std::string typeAt(const platform::IndexPath& indexPath) const;
    /// The table and the placeholder end `constant` points above the view's bottom.
    void setTableViewBottomConstant(double constant);
    /// The segments, the footer's texts and the placeholder in the user's language; a slot
    /// without visual sections keeps only the first segment and the favourites'.
    void prepareTexts();
    void dismissAnimated();

    platform::Ref<FX> m_fx;
    platform::Ref<Turntable> m_turntable;
    std::int64_t _selectedSection = 0;
    bool m_editing = false;
    double m_tableViewBottomConstant = 0.0;
    platform::Ref<platform::TableView> m_tableView;
    platform::Ref<platform::View> m_footerView;
    platform::Ref<platform::View> m_favoritesPlaceholderView;
    platform::Ref<platform::Slider> m_parameterSlider;
    platform::Ref<platform::Slider> m_wetDrySlider;
    platform::Ref<platform::SegmentedControl> m_fxSectionSegmentedControl;
    platform::Ref<platform::Button> m_editButton;
    platform::Observation m_typeObservation;
    platform::Observation m_parameterObservation;
    platform::Observation m_wetDryObservation;
};
