#pragma once

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <vector>

class QBSample;
class QBSampleCollection;
class SamplePlayer;
namespace platform {
class GestureRecognizer;
}  // namespace platform

/// One pad's samples: the built-in packs or the user's samples as the title's chooser says,
/// a collection's samples (the pad's own with a check mark) or the collections to choose one
/// from; choosing a sample loads it onto the pad. Below the list the pad's colours, and the
/// buttons that record a new sample from a deck while held and load it onto the pad. The
/// user's samples can be deleted (a swipe to the left) and opened in their editor (the row's
/// detail button). Follows the pad's sample and colour while on screen, and the listed
/// samples (rows come and go with their animation). Main thread.
class DJTSampleLibraryViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public platform::TableViewEditingDataSource {
    QB_OBJECT(DJTSampleLibraryViewController)
public:
    /// The tags code finds elements by: the recording buttons of decks 1 and 2, the colours' row
    /// (its buttons tagged with their colour index).
    static constexpr std::int64_t kRecordDeck1Tag = 1, kRecordDeck2Tag = 2, kColorsTag = 14;
    /// The kinds of collections listed: the built-in packs, the user's, none (one collection).
    static constexpr std::int32_t kSamplePacks = 0, kMySamples = 1, kNoType = 2;
    static constexpr std::int32_t kColorCount = 7;

    explicit DJTSampleLibraryViewController(std::int32_t playerNumber);
    DJTSampleLibraryViewController(std::int32_t playerNumber, platform::Ref<QBSampleCollection> collection);
    ~DJTSampleLibraryViewController() override;

    std::int32_t playerNumber() const noexcept { return m_playerNumber; }
    platform::Ref<SamplePlayer> samplePlayer() const;
    std::int32_t currentCollectionsType() const noexcept { return m_currentCollectionsType; }
    /// Lists the kind's collections, or the samples of its only collection.
    void setCurrentCollectionsType(std::int32_t type);
    const platform::Ref<QBSampleCollection>& collection() const noexcept { return m_collection; }
    /// Lists `collection`'s samples (none: the collections of the current kind), following them.
    void setCollection(platform::Ref<QBSampleCollection> collection);
    /// The enabled collections of the current kind.
    std::vector<platform::Ref<QBSampleCollection>> currentCollections() const;
    platform::Ref<platform::View> collectionsTypeSelectionControl();
    const platform::Ref<platform::EditableTableView>& tableView() const noexcept { return m_tableView; }
    /// Puts away a row's Delete button.
    void setEditing(bool editing, bool animated);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    /// The pad takes the sender's colour.
    void a_changeColor(platform::Control& sender);
    /// Deck 1 or 2 (the sender's tag) records a new sample while the button is held.
    void a_startRecording(platform::Control& sender);
    /// Ends the recording and loads it onto the pad, listed among the user's samples.
    void a_endRecording(platform::Control& sender);
    /// A long press on a sample's row shows the edit menu on its cell.
    void handleLongPress(platform::GestureRecognizer& press);

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Opens the editor of the row's sample.
    void accessoryButtonTappedForRowWithIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Only the samples of a user's collection.
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Deletes the sample; the pads that played it are left without a file.
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void showColor(std::int64_t colorIndex);
    void scrollToPadSample();
    platform::Ref<platform::View> colorsRow() const;
    platform::Ref<QBSample> sampleForRow(std::int64_t row);

    std::int32_t m_playerNumber;
    std::int32_t m_currentCollectionsType = kNoType;
    platform::Ref<QBSampleCollection> m_collection;
    platform::Ref<platform::EditableTableView> m_tableView;
    platform::Ref<platform::View> m_collectionsTypeSelectionControl;
    platform::Observation m_samplesObservation;
    std::vector<platform::Observation> m_padObservations;
};
