#pragma once
#include "Classes/midi/QBMidiModelNode.h"

#include <string>

class DJModel;
class ModelViewState;
class Turntable;

/// The application node of a control model: actions that concern the whole program rather
/// than one deck or the mixer: the modifier (shift) flag, play and pause of the audible decks
/// or by the crossfader, sync of all decks, the waveform zoom and tools of the current view,
/// automix, recording, the start and stop delays, the tempo slider range, the view mode and
/// the deck selection of the controller whose model this is (posted as notifications). A controller model's modifier also sets the application model's, so
/// the application follows the last modifier change of any controller or view. Main thread.
class QBMidiApplication final : public QBMidiModelNode {
    QB_OBJECT(QBMidiApplication)
public:
    static inline const platform::Key kModifier{"modifier"};
    /// Posted with the model as object and {"turntable": the deck}: that model's controller
    /// shall select the deck.
    static inline const std::string kTurntableSelectedChangeNotification = "QBMidiModelTurntableSelectedChangeNotification";
    /// Posted with the model as object: its controller shall select the other deck.
    static inline const std::string kTurntableSelectedToggleNotification = "QBMidiModelTurntableSelectedToggleNotification";

    QBMidiApplication(QBMidiModel* parent, DJModel& model);

    bool modifier() const noexcept { return m_modifier; }
    void setModifier(bool modifier);

    /// Asks the controller whose model this is to select `deck` (posts the selection notice).
    void setTurntableSelected(platform::Ref<Turntable> deck);
    /// What `escape` runs: the program dismisses its popover, alerts and panels, animated.
    static void setEscapeAction(std::function<void()> action);

    std::vector<std::string> controlKeys() const override;
    /// Whether `toggleShowTools` may be pressed: only with 127 while the view can show tools.
    bool validateToggleShowTools(double value) const;
    bool validateControlValue(std::string_view key, double value) const override;

private:
    using Table = QBMidiKeyTable<QBMidiApplication>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    void modifierKey(double value);
    void cuttingModifier(double value);
    /// Stops every playing deck; when none of them was audible, starts the audible loaded
    /// decks, or else the first loaded one.
    void playPauseByAudibility();
    /// At an end of the crossfader inverts that side's loaded deck (else the other's); in
    /// between stops both when either plays, else starts both; without ramps.
    void playPauseByCrossfader();
    platform::Ref<ModelViewState> viewState() const;

    DJModel& m_model;
    bool m_modifier = false;
};
