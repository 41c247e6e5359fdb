#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class View;
}
class DJTAbstractDeckToolViewController;
class DJTToolsSheetViewController;

/// One deck look's tools sheet as the deck controller slides it: made on the first opening,
/// shown over the lower part of the deck (above its transport row) in the deck view's
/// superview, scaled as the deck is, a child of the deck controller's parent while it shows.
/// The open flag lives in the application's user info under the look's key and is kept in
/// the settings too, so a DJ who left a deck's tools open finds them open at the next start.
/// Main thread.
class DJTDeckToolsSlide {
public:
    /// How the sheet comes and goes.
    struct Motion {
        double duration;
        platform::AnimationCurve opening;
        platform::AnimationCurve closing;
        /// The sheet also fades in over the first half of an opening, out over the second of a closing.
        bool fades;
    };
    /// The sheet's height and the transport row's below it, in the deck's points.
    static constexpr double kSheetHeight = 230.0;
    static constexpr double kTransportRowHeight = 92.0;

    /// Deck `turntable`'s sheet, made in `sheetViewMode`, its flag stored under `flagKey`.
    DJTDeckToolsSlide(std::int32_t turntable, std::int32_t sheetViewMode, std::string flagKey);
    ~DJTDeckToolsSlide();

    const platform::Ref<DJTToolsSheetViewController>& sheet() const noexcept { return m_sheet; }
    bool isOpen() const noexcept { return m_open; }
    const std::string& flagKey() const noexcept { return m_flagKey; }

    /// This run's flag, else the one the last run left, else closed.
    bool storedOpen() const;
    /// Opens or closes the sheet next to `deck`, whose view must be in a superview and which
    /// must have a parent; the flag is stored. False when nothing changed.
    bool slide(DJTAbstractDeckToolViewController& deck, bool open, const Motion& motion);
    /// Takes an open sheet off screen at once, keeping the flag: the deck's look is leaving.
    void takeOff();
    /// Puts the sheet where it rests next to `deck` again (the deck moved or was scaled).
    void place(const DJTAbstractDeckToolViewController& deck);
    /// Where the sheet rests next to the deck view `deck` (the size it is laid out for is
    /// 500 points wide): over its lower part when open, below the superview's bottom edge when
    /// closed; in the superview's coordinates.
    static platform::Rect frameNextTo(const platform::View& deck, bool open);

private:
    void putAt(const platform::View& deck, bool open);

    std::int32_t m_turntable;
    std::int32_t m_sheetViewMode;
    std::string m_flagKey;
    platform::Ref<DJTToolsSheetViewController> m_sheet;
    bool m_open = false;
    /// Counts the slides begun (and take-offs), so that only the last one's end acts; its
    /// ends hold it weakly.
    std::shared_ptr<std::uint64_t> m_slides = std::make_shared<std::uint64_t>(0);
};
