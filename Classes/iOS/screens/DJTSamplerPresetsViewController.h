#pragma once

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>

class QBSamplerPreset;
class QBSamplerPresetCollection;

/// The sampler presets, built in or the user's as the title's chooser says; choosing one
/// loads it into every pad, and the save button keeps the pads as a new preset of the user's.
/// The user's presets can be deleted (a swipe to the left) and opened in their editor (the
/// row's detail button); rows come and go with their animation. Main thread.
class DJTSamplerPresetsViewController : public platform::ViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate,
                                        public platform::TableViewEditingDataSource {
    QB_OBJECT(DJTSamplerPresetsViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kBottomBarTag = 10, kSaveButtonTag = 13;

    DJTSamplerPresetsViewController();
    ~DJTSamplerPresetsViewController() override;

    const platform::Ref<QBSamplerPresetCollection>& presetCollection() const noexcept { return m_presetCollection; }
    /// Lists `collection`, following its presets, and chooses its segment (the last one for a
    /// collection outside the library).
    void setPresetCollection(platform::Ref<QBSamplerPresetCollection> collection);
    /// The title's chooser: segment i stands for the library's collection i.
    platform::Ref<platform::View> collectionSelectionControl();
    const platform::Ref<platform::EditableTableView>& tableView() const noexcept { return m_tableView; }
    /// Puts away a row's Delete button.
    void setEditing(bool editing, bool animated);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    /// Saves the pads as a new preset of the user's, lists the user's presets and marks it.
    void a_savePreset(platform::Control& sender);
    void changeCollection(std::int64_t index);

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Opens the editor of the row's preset.
    void accessoryButtonTappedForRowWithIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Only the presets of a user's collection.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::Ref<QBSamplerPreset> presetForRow(std::int64_t row) const;

    platform::Ref<QBSamplerPresetCollection> m_presetCollection;
    platform::Ref<platform::EditableTableView> m_tableView;
    platform::Ref<platform::View> m_collectionSelectionControl;
    platform::Observation m_presetsObservation;
};
