/*
 * Routes presses of the sync button one of two ways, chosen by m_isConnected alone: unconnected
 * presses become sync values for the deck's control node, connected taps open or close a menu. The
 * button is its own target for the touch events. Setters and observed changes feed the flags from
 * which updateEnabled derives whether it can be pressed.
 */
#include "Classes/iOS/kit/DJTSyncButton.h"

#include "Classes/midi/QBMidiDeckCommands.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/MenuController.h"

namespace Event = platform::ControlEvent;

const platform::ClassInfo& DJTSyncButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSyncButton>("DJTSyncButton", DJTThemeableButton::staticClassInfo())
                                 .property(kIsConnected, &DJTSyncButton::isConnected, &DJTSyncButton::setIsConnected)
                                 .property(kCanSyncRemote, &DJTSyncButton::canSyncRemote, &DJTSyncButton::setCanSyncRemote);
    return info;
}

QB_REGISTER_CLASS(DJTSyncButton);

DJTSyncButton::DJTSyncButton()
{
    addOwnTargets();
}

DJTSyncButton::DJTSyncButton(platform::Rect frame) : DJTThemeableButton(frame)
{
    addOwnTargets();
}

// The targets are held weakly and go with the button.
void DJTSyncButton::addOwnTargets()
{
    addTarget(*this, &DJTSyncButton::touchDown, Event::touchDown);
    addTarget(*this, &DJTSyncButton::touchUpInside, Event::touchUpInside);
    addTarget(*this, &DJTSyncButton::touchUpOutside, Event::touchUpOutside);
}

void DJTSyncButton::setCanSync(bool canSync)
{
    m_canSync = canSync;
    updateEnabled();
}

void DJTSyncButton::setBpm(float bpm)
{
    m_bpm = bpm;
    updateEnabled();
}

void DJTSyncButton::updateEnabled()
{
    // Local sync is enough by itself; otherwise all three remote conditions must hold. Connected
    // to a capable peer but with a tempo of 0, the button stays disabled.
    setEnabled(m_canSync || (m_isConnected && m_bpm > 0.0f && m_canSyncRemote));
}

QBMidiDeckCommands* DJTSyncButton::midiTurntable() const
{
    // The initial number 0 falls outside the range, so sendSync does nothing until a turntable
    // number of 1 or 2 is set.
    if (m_turntableNumber < 1 || m_turntableNumber > 2) return nullptr;
    return QBMidiDeckCommands::applicationTurntableNumber(m_turntableNumber);
}

void DJTSyncButton::observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object,
                                           const platform::Change& change, void* context)
{
    if (path.string() == kIsConnected.name()) setIsConnected(change.newValue.toBool());
    else if (path.string() == kCanSyncRemote.name()) setCanSyncRemote(change.newValue.toBool());
    // The two setters above just store their flag, so the enabled state has to be recomputed here.
    updateEnabled();
}

void DJTSyncButton::sendSync(float value) const
{
    if (QBMidiDeckCommands* deck = midiTurntable()) deck->setBpmSync(value);
}

void DJTSyncButton::touchDown(platform::Control&)
{
    if (!m_isConnected) sendSync(127.0f);
}

void DJTSyncButton::touchUpOutside(platform::Control&)
{
    // Releasing outside also sends 0; otherwise the value 127 from touchDown would stay held.
    if (!m_isConnected) sendSync(0.0f);
}

void DJTSyncButton::touchUpInside(platform::Control&)
{
    if (!m_isConnected) {
        sendSync(0.0f);
        return;
    }
    platform::MenuController& menu = platform::MenuController::shared();
    // A second tap while the menu is up closes it.
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, true);
        return;
    }
    // The menu finds its actions through the first responder, so it is not shown if this button
    // cannot become one.
    if (!becomeFirstResponder()) return;
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    menu.setMenuItems({{strings.localizedString("Local"), "syncLocally:"}, {strings.localizedString("Remote"), "syncRemote:"}});
    menu.setArrowDirection(static_cast<platform::MenuArrowDirection>(m_menuArrowDirection));
    // The menu points at the bounds shrunk by 5 on each side: a 60 by 40 button gives a 50 by 30
    // target.
    menu.setTargetRect(bounds().insetBy(5.0, 5.0), *this);
    menu.setMenuVisible(true, true);
}
