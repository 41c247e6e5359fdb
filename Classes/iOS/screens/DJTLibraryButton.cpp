/*
 * Handles touches on a deck's library button, telling apart a tap, a quick vertical swipe that
 * loads a neighbouring track, and a held press that opens a menu. Tracking starts a one-shot timer
 * and watches the movement; whichever gesture is recognised first sets m_pressBecameGesture, which
 * keeps the release from also counting as a tap. The menu's entries come back as action strings,
 * checked in canPerformAction and carried out in performAction on the deck that m_turntableNumber
 * names. While the menu is up the button is first responder and observes its hiding, which undoes
 * both.
 */
#include "Classes/iOS/screens/DJTLibraryButton.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/Touch.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

// These strings go into the menu items and are compared again in canPerformAction and
// performAction, so a new action needs a branch in both.
constexpr std::string_view kUnload = "unloadTrack:", kLoadNext = "loadNextTrack:", kLoadPrevious = "loadPreviousTrack:";
constexpr std::string_view kPaste = "audioPaste:", kDouble = "duplicate:", kScratchTools = "loadScratchTools:";

// False for a null deck, a deck without a song, and a song whose loading has not succeeded.
bool loaded(const Turntable* deck)
{
    const auto song = deck ? deck->song() : nullptr;
    return song && song->loadingSuccess();
}

// Empty when the bundle lacks the resource, which makes canPerformAction refuse the scratch tools
// entry.
std::optional<std::string> scratchToolsPath()
{
    return platform::Bundle::main().pathForResource(DJTLibraryButton::kScratchToolsResource, "m4a");
}

}  // namespace

const platform::ClassInfo& DJTLibraryButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLibraryButton>("DJTLibraryButton", DJTThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLibraryButton);

DJTLibraryButton::DJTLibraryButton() = default;

DJTLibraryButton::DJTLibraryButton(platform::Rect frame) : DJTThemeableButton(frame) {}

// The menu observer's closure holds a bare this pointer, so it must be removed before the button
// is gone.
DJTLibraryButton::~DJTLibraryButton()
{
    if (m_longPress) m_longPress->invalidate();
    if (m_observingMenu) platform::NotificationCenter::defaultCenter().removeObserver(*this);
}

platform::Ref<Turntable> DJTLibraryButton::turntable() const
{
    return DJModel::sharedDJModel().turntableNumber(m_turntableNumber);
}

bool DJTLibraryButton::shouldGlow()
{
    const platform::Value shown = DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTPellucorDidShow");
    return !shown.toBool();
}

void DJTLibraryButton::updateGlow(double time)
{
    // A raised cosine running from 0 to 1 and back in each kGlowPeriod: at time 0 it gives 0.5 -
    // 0.5 = 0, at a quarter period 0.5, at half a period 0.5 + 0.5 = 1. Once shouldGlow is false
    // the strength stays 0.
    const float strength = shouldGlow() ? static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * time / kGlowPeriod)) : 0.0f;
    // Writing only on a change leaves the layer untouched on repeated calls after the glow has
    // ended.
    if (layer()->shadowOpacity() != strength) layer()->setShadowOpacity(strength);
}

// MARK: the press

bool DJTLibraryButton::beginTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    m_pressStart = touch.locationInView(this);
    m_pressTime = touch.timestamp();
    // Cleared at the start of a press and not at its end, so sendActionsForControlEvents can still
    // see it when the release is reported.
    m_pressBecameGesture = false;
    if (m_longPress) m_longPress->invalidate();
    m_longPress = platform::Timer::schedule<DJTLibraryButton>(
        *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kLongPressDuration)), platform::Repeats::no,
        [](DJTLibraryButton& button, platform::Timer&) {
            button.m_longPress = nullptr;
            if (button.m_pressBecameGesture) return;
            // Set before the menu is tried, so a held press is no tap even if showOptionsMenu
            // declines to open it.
            button.m_pressBecameGesture = true;
            button.showOptionsMenu();
        });
    return DJTThemeableButton::beginTrackingWithTouch(touch, event);
}

bool DJTLibraryButton::continueTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    // One press makes at most one gesture: after a swipe or the menu, further movement is not
    // measured again.
    if (m_pressBecameGesture) return DJTThemeableButton::continueTrackingWithTouch(touch, event);
    const platform::Point at = touch.locationInView(this);
    const double dx = at.x - m_pressStart.x, dy = at.y - m_pressStart.y;
    if (std::hypot(dx, dy) > 10.0 && m_longPress) {
        // A hand that moves is no held press.
        m_longPress->invalidate();
        m_longPress = nullptr;
    }
    // The swipe must be long enough, steep enough and quick enough, measured from where and when
    // the press began. With dx = 15 the vertical part must exceed 30 points, so dy = -40 passes
    // the steepness test and, pointing up, loads the previous track.
    if (std::abs(dy) >= kSwipeDistance && std::abs(dy) > 2.0 * std::abs(dx) && touch.timestamp() - m_pressTime <= kSwipeDuration) {
        m_pressBecameGesture = true;
        if (dy > 0) loadNextTrack();
        else loadPreviousTrack();
    }
    return DJTThemeableButton::continueTrackingWithTouch(touch, event);
}

void DJTLibraryButton::endTrackingWithTouch(platform::Touch* touch, platform::Event* event)
{
    DJTThemeableButton::endTrackingWithTouch(touch, event);
    endGesture();
}

void DJTLibraryButton::cancelTrackingWithEvent(platform::Event* event)
{
    DJTThemeableButton::cancelTrackingWithEvent(event);
    endGesture();
}

// Stops the pending timer so that the menu can't open after the finger has lifted or the touch was
// cancelled. The gesture flag is left as it is.
void DJTLibraryButton::endGesture()
{
    if (m_longPress) m_longPress->invalidate();
    m_longPress = nullptr;
}

void DJTLibraryButton::sendActionsForControlEvents(std::uint64_t events, platform::Event* event)
{
    // Drops just the tap from the mask and keeps other events. If the tap was the sole event, the
    // mask becomes 0 and nothing is sent on.
    if (m_pressBecameGesture) events &= ~static_cast<std::uint64_t>(platform::ControlEvent::touchUpInside);
    if ((events & platform::ControlEvent::touchUpInside) != 0) {
        platform::MenuController& menu = platform::MenuController::shared();
        // A tap with the menu open closes it and is still passed on as a tap below.
        if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
    }
    if (events != 0) DJTThemeableButton::sendActionsForControlEvents(events, event);
}

// MARK: the menu

void DJTLibraryButton::showOptionsMenu()
{
    platform::MenuController& menu = platform::MenuController::shared();
    // The order matters: first responder status is requested last, so it isn't taken when a menu
    // is already showing.
    if (menu.isMenuVisible() || !canBecomeFirstResponder() || !becomeFirstResponder()) return;
    // The flag keeps the observer from being added twice and tells the destructor whether one is
    // left to remove.
    if (!m_observingMenu) {
        m_observingMenu = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            *this, [this](const platform::Notification&) { menuWillHide(); }, platform::MenuController::kWillHideMenuNotification);
    }
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    menu.setMenuItems({{strings.localizedString("Eject"), std::string(kUnload)},
                       {strings.localizedString("Load Next"), std::string(kLoadNext)},
                       {strings.localizedString("Paste"), std::string(kPaste)},
                       {strings.localizedString("Double"), std::string(kDouble)},
                       {strings.localizedString("Scratch Tools"), std::string(kScratchTools)}});
    menu.setArrowDirection(static_cast<platform::MenuArrowDirection>(m_menuArrowDirection));
    // The target is in the button's own coordinates, 5 points in from each edge: bounds of 60 by
    // 40 give a rectangle of 50 by 30.
    menu.setTargetRect(bounds().insetBy(5.0, 5.0), *this);
    menu.setMenuVisible(true, true);
}

void DJTLibraryButton::menuWillHide()
{
    resignFirstResponder();
    // The menu controller is shared, so the button's entries are taken out again once it hides.
    platform::MenuController::shared().setMenuItems({});
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
    m_observingMenu = false;
}

bool DJTLibraryButton::canPerformAction(std::string_view action, platform::Object* sender) const
{
    const auto deck = turntable();
    const auto automix = QBAutomixController::sharedInstance();
    if (action == kUnload) return loaded(deck.get());
    if (action == kLoadNext) return automix && automix->loadingSourceAvailableTracksCount() != 0;
    if (action == kLoadPrevious) return automix && automix->loadingSourcePreviousTracksCount() != 0;
    if (action == kPaste) return DJTSongLoader::sharedInstance().canPasteAudio();
    // Doubling needs a loaded song on the other deck; this deck only has to exist and may be
    // empty.
    if (action == kDouble) return deck && loaded(DJModel::sharedDJModel().otherTurntableTo(deck.get()).get());
    if (action == kScratchTools) return scratchToolsPath().has_value();
    return DJTThemeableButton::canPerformAction(action, sender);
}

void DJTLibraryButton::performAction(std::string_view action, platform::Object* sender)
{
    const auto deck = turntable();
    // Without a deck nothing is performed, not even actions meant for the base class.
    if (!deck) return;
    if (action == kUnload) {
        deck->unload();
    } else if (action == kLoadNext) {
        loadNextTrack();
    } else if (action == kLoadPrevious) {
        loadPreviousTrack();
    } else if (action == kPaste) {
        DJTSongLoader::sharedInstance().pasteAudioOnTurntable(*deck);
    } else if (action == kDouble) {
        // A press and release of the other deck's copy control copies it onto this deck.
        if (const auto other = DJModel::sharedDJModel().otherTurntableTo(deck.get()))
            DJTControlModelValue::trigger("turntable" + std::to_string(other->turntableNumber()) + ".copyTable");
    } else if (action == kScratchTools) {
        // The path is looked up afresh, so a missing resource makes this do nothing.
        if (const auto path = scratchToolsPath())
            DJTSongLoader::sharedInstance().loadMediaObjectOnTurntableShowingErrors(platform::Value(platform::URL::fileURL(*path)), *deck, true);
    } else {
        DJTThemeableButton::performAction(action, sender);
    }
}

// Shared by the downward swipe and the menu entry. The swipe doesn't ask canPerformAction first,
// so a missing automix controller or deck is handled here by doing nothing.
void DJTLibraryButton::loadNextTrack()
{
    const auto deck = turntable();
    if (const auto automix = QBAutomixController::sharedInstance(); automix && deck) automix->loadNextTrackFromLoadingSourceOnTurntable(*deck);
}

void DJTLibraryButton::loadPreviousTrack()
{
    const auto deck = turntable();
    if (const auto automix = QBAutomixController::sharedInstance(); automix && deck)
        automix->loadPreviousTrackFromLoadingSourceOnTurntable(*deck);
}
