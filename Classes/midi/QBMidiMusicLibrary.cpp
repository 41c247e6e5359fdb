/*
 * Turns controller keys into calls on a QBMidiLibraryControl. A static table leads each key to a
 * small setter, which calls navigate, slider, rotate or load, or the library itself. Two named
 * timers carry the state between calls: one scrolls the rows, the other runs while a load key is
 * down and tells a short press from a long one. The library is looked up anew for each action and
 * may be absent, in which case nothing is driven.
 */
#include "Classes/midi/QBMidiMusicLibrary.h"

#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

// Held keys and the slider share this one name, so whichever acts last takes over the scrolling
// and two scrolls never run side by side.
const std::string kNavigationTimer = "navigation";
const std::string kDismissTimer = "dismiss";

using namespace std::chrono_literals;
// A held up or down key steps at the press, 0.5 s later, then every 0.1 s, faster and faster.
constexpr platform::Duration kFirstRepeatDelay = 500ms;
constexpr platform::Duration kRepeatInterval = 100ms;
// A slider within this distance of its centre rests.
constexpr double kSliderRestZone = 10.0;
// Caps a fast turn of an encoder: a value of 9 makes 4 steps, not 9.
constexpr int kMostRotarySteps = 4;

/// The repeat interval a held key takes at its `tick`-th tick, when it changes there.
std::optional<platform::Duration> acceleratedInterval(std::int32_t tick)
{
    switch (tick) {
    case 10: return 40ms;
    case 20: return 20ms;
    case 30: return 10ms;
    case 40: return 5ms;
    default: return std::nullopt;
    }
}

}  // namespace

const platform::ClassInfo& QBMidiMusicLibrary::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMidiMusicLibrary>("QBMidiMusicLibrary", QBMidiModelNode::staticClassInfo())
            .readOnly(kIsShowingLibrary, &QBMidiMusicLibrary::isShowingLibrary);
    return info;
}

const QBMidiMusicLibrary::Table& QBMidiMusicLibrary::table()
{
    using Node = QBMidiMusicLibrary;
    using Library = QBMidiLibraryControl;
    // The setters are plain function pointers and can capture nothing. The node comes in as an
    // argument, which lets one table serve all nodes of the class.
    static const Table keys = [] {
        Table t;
        t.add("libraryUp", [](Node& n, double v, int) { n.navigate(1, v); });
        t.add("libraryDown", [](Node& n, double v, int) { n.navigate(-1, v); });
        t.add("libraryRotary", [](Node& n, double v, int) {
            // A held key or a deflected slider would otherwise go on scrolling between the
            // encoder's steps.
            n.cancelTimer(kNavigationTimer);
            n.rotate(v, &Library::externalControlUp, &Library::externalControlDown);
        });
        t.add("librarySlider", [](Node& n, double v, int) { n.slider(v); });
        t.add("previousSection", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.presentLibrary();
            if (const auto library = n.library()) library->externalControlPreviousSection();
        });
        t.add("nextSection", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.presentLibrary();
            if (const auto library = n.library()) library->externalControlNextSection();
        });
        t.add("sectionRotary", [](Node& n, double v, int) {
            n.rotate(v, &Library::externalControlPreviousSection, &Library::externalControlNextSection);
        });
        // The source buttons step only once the library shows; the encoder does not ask.
        t.add("previousSource", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.presentLibrary();
            if (const auto library = n.library(); library && library->isShowingLibrary()) library->externalControlPreviousSource();
        });
        t.add("nextSource", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.presentLibrary();
            if (const auto library = n.library(); library && library->isShowingLibrary()) library->externalControlNextSource();
        });
        t.add("sourceRotary", [](Node& n, double v, int) {
            n.rotate(v, &Library::externalControlPreviousSource, &Library::externalControlNextSource);
        });
        // Two names for one action; both go back in the library whether or not it shows.
        for (const char* back : {"libraryBack", "toggleLibrarySource"})
            t.add(back, [](Node& n, double v, int) {
                if (!isPress(v)) return;
                if (const auto library = n.library()) library->externalControlBack();
            });
        t.add("toggleLibraryVisible", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (n.isShowingLibrary()) n.dismissLibrary();
            else n.presentLibrary();
        });
        t.add("togglePreview", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto library = n.library()) library->externalControlTogglePreview();
        });
        t.addFamily("load%d", 1, 4, [](Node& n, double v, int d) {
            // There are no decks 3 and 4: their keys load where the library picks.
            const auto deck = d <= 2 ? n.m_model.turntableNumber(d) : nullptr;
            n.load(v, deck.get());
        });
        t.add("loadSelection", [](Node& n, double v, int) { n.load(v, nullptr); });
        return t;
    }();
    return keys;
}

QBMidiMusicLibrary::QBMidiMusicLibrary(QBMidiModel* parent, DJModel& model) : QBMidiModelNode(parent), m_model(model) {}

QBMidiMusicLibrary::~QBMidiMusicLibrary() = default;

void QBMidiMusicLibrary::setLibraryControl(platform::WeakInterface<QBMidiLibraryControl> library)
{
    // The flag stays set once a library was given. When that library goes away, library() answers
    // none and does not fall back to the shared one.
    m_library = std::move(library);
    m_ownLibrary = true;
}

platform::WeakInterface<QBMidiLibraryControl>::Pinned QBMidiMusicLibrary::library() const
{
    return m_ownLibrary ? m_library.lock() : QBMidiLibraryControl::shared().lock();
}

bool QBMidiMusicLibrary::isShowingLibrary() const
{
    const auto own = library();
    return own && own->isShowingLibrary();
}

std::vector<std::string> QBMidiMusicLibrary::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

bool QBMidiMusicLibrary::performControlKey(std::string_view key, double value)
{
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}

void QBMidiMusicLibrary::step(int direction)
{
    const auto own = library();
    if (!own) return;
    if (direction < 1) own->externalControlDown();
    else own->externalControlUp();
}

void QBMidiMusicLibrary::navigate(int direction, double value)
{
    // Cancelled before the press check, so the release of either key stops the scrolling, also
    // while the other one is still down.
    cancelTimer(kNavigationTimer);
    if (!isPress(value)) return;
    presentLibrary();
    // Each press starts slow again, whatever speed the last one reached.
    m_increment = 0;
    scheduleRepeating(kNavigationTimer, kRepeatInterval, [this, direction] { return acceleratingTick(direction); });
    // Takes the first step at the press. The timer must already exist for moveTimer to push its
    // next firing out to 0.5 s.
    acceleratingTick(direction);
    moveTimer(kNavigationTimer, kFirstRepeatDelay);
}

bool QBMidiMusicLibrary::acceleratingTick(int direction)
{
    // The repeat speeds up at the 10th, 20th, 30th and 40th tick: a timer of the new interval
    // takes over.
    if (const auto faster = acceleratedInterval(m_increment))
        scheduleRepeating(kNavigationTimer, *faster, [this, direction] { return acceleratingTick(direction); });
    ++m_increment;
    step(direction);
    return true;
}

void QBMidiMusicLibrary::slider(double value)
{
    // Read before the cancel, which discards the date.
    const std::optional<platform::MonotonicTime> pending = timerFireDate(kNavigationTimer);
    cancelTimer(kNavigationTimer);
    // Positive means up. The cap makes both ends equal: value 0 gives 63 instead of 64, and 127
    // gives -63. Values from 54 to 74 lie in the rest zone and stop the scroll.
    const double distance = std::min(64.0 - value, 63.0);
    if (std::fabs(distance) <= kSliderRestZone) return;
    const int direction = distance > 0.0 ? 1 : -1;
    // The interval shrinks with the distance: value 16 gives distance 48 and 1 - 48/64 = 0.25 s,
    // value 0 gives about 0.016 s. Near the centre the upper bound holds, as at value 84, where
    // 0.6875 s becomes 0.5 s.
    const double seconds = std::clamp(1.0 - std::fabs(distance) / 64.0, 0.005, 0.5);
    scheduleRepeating(kNavigationTimer, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)),
                      [this, direction] {
                          step(direction);
                          return true;
                      });
    // A slider moved while scrolling changes the speed without an extra step.
    if (pending) setTimerFireDate(kNavigationTimer, *pending);
    else step(direction);
}

// Here the value is a signed count of steps, not a press or release, so isPress has no place.
void QBMidiMusicLibrary::rotate(double steps, void (QBMidiLibraryControl::*plus)(), void (QBMidiLibraryControl::*minus)())
{
    presentLibrary();
    const auto own = library();
    if (!own) return;
    // The fraction is cut off: 0.5 makes no step, though the library has been presented by then.
    const auto count = static_cast<int>(steps);
    for (int i = 0; i < std::min(std::abs(count), kMostRotarySteps); ++i) ((*own).*(count > 0 ? plus : minus))();
}

void QBMidiMusicLibrary::loadOnTurntable(Turntable& deck)
{
    load(127.0, &deck);
    load(0.0, &deck);
}

// Opens the chooser by playing a short press of the load key without a deck. The check comes first
// because the same press would load the selected track while the library shows.
void QBMidiMusicLibrary::presentLibrary()
{
    if (isShowingLibrary()) return;
    load(127.0, nullptr);
    load(0.0, nullptr);
}

void QBMidiMusicLibrary::dismissLibrary()
{
    // Without a pending timer the release of a load key still held does nothing.
    cancelTimer(kDismissTimer);
    if (const auto own = library()) own->dismissLibrary();
}

void QBMidiMusicLibrary::load(double value, Turntable* deck)
{
    // Only exactly 127 and 0 act here; values between them are ignored. One timer serves all load
    // keys, so the deck passed with the release is the one that counts.
    if (value == 127.0) {
        scheduleOnce(kDismissTimer, kDismissDelay, [this] { dismissLibrary(); });
        return;
    }
    // Only a release within the second: a longer hold has hidden the library.
    if (value != 0.0 || !hasTimer(kDismissTimer)) return;
    // Cancelled before the library is looked up, so that a short press never leads to a dismissal,
    // even with no library present.
    cancelTimer(kDismissTimer);
    const auto own = library();
    if (!own) return;
    const platform::Ref<Turntable> target(deck);
    if (own->isShowingLibrary()) {
        own->externalControlSelectWithTurntable(target);
        return;
    }
    const auto inactive = m_model.inactiveTurntable();
    // The chooser needs a deck number: the given deck's, else that of the inactive deck. With
    // neither it is 0 and nothing opens.
    const std::int32_t number = deck ? deck->turntableNumber() : inactive ? inactive->turntableNumber() : 0;
    if (number != 0) own->chooseTrack(number, target);
}

