/*
 * Lists the auto-loop lengths of a deck and lets the user pick one. The row number alone
 * determines a length, so no list is stored: beatIntervalForRow serves both the drawing and the
 * choosing of a row. A choice is only written to the deck; the observation set up in the
 * constructor then reloads the table, which moves the highlight. Without a deck the rows still
 * appear, but none is highlighted and choosing has no effect.
 */
#include "Classes/iOS/screens/DJTLoopDurationPanelController.h"

#include "Classes/decks/Turntable.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableViewCell.h"

#include <cmath>

const platform::ClassInfo& DJTLoopDurationPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLoopDurationPanelController>(
        "DJTLoopDurationPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

DJTLoopDurationPanelController::DJTLoopDurationPanelController(platform::Ref<Turntable> turntable) : m_turntable(std::move(turntable))
{
    if (!m_turntable) return;
    m_intervalObservation = m_turntable->observe(platform::KeyPath("autoLoopBeatInterval"), platform::Observe::newValue,
                                                 [weak = platform::Weak<DJTLoopDurationPanelController>(this)](const platform::Change&) {
                                                     // The weak reference keeps the stored callback from
                                                     // owning the panel that holds the observation.
                                                     // Changes before the view is loaded can be skipped,
                                                     // because viewDidLoad reloads the table anyway.
                                                     const auto panel = weak.lock();
                                                     if (panel && panel->isViewLoaded()) panel->tableView()->reloadData();
                                                 });
}

DJTLoopDurationPanelController::~DJTLoopDurationPanelController() = default;

float DJTLoopDurationPanelController::beatIntervalForRow(std::int64_t row)
{
    // Row 0 gives 0.0625, row 4 gives 1 and row 9 gives 32. Doubling is exact in a float, which
    // the comparison in cellForRowAtIndexPath relies on.
    float beats = 0.0625f;
    for (std::int64_t i = 0; i < row; ++i) beats *= 2.0f;
    return beats;
}

std::string DJTLoopDurationPanelController::beatIntervalText(float beats)
{
    // Below one beat the reciprocal becomes the denominator: 0.125 gives 1 / 0.125 = 8 and so
    // "1/8".
    if (beats < 1.0f) return "1/" + std::to_string(static_cast<int>(std::lround(1.0f / beats)));
    return std::to_string(static_cast<int>(std::lround(beats)));
}

void DJTLoopDurationPanelController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    navigationItem()->setTitle("Loop Duration");
    if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    const auto table = tableView();
    table->setBackgroundColor(platform::Color::whiteColor());
    // Reloaded before the height is read, so that contentHeight covers the rows.
    table->reloadData();
    setPreferredContentSize({kWidth, table->contentHeight()});
}

std::int64_t DJTLoopDurationPanelController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return kRowCount;
}

platform::Ref<platform::TableViewCell> DJTLoopDurationPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                            const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = platform::make<platform::TableViewCell>("Cell");
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->textLabel()->setTextAlignment(platform::TextAlignment::center);
    }
    const float beats = beatIntervalForRow(indexPath.row);
    // An exact comparison, so a deck length that is not one of the listed values, such as 3 beats,
    // leaves every row plain.
    const bool current = m_turntable && m_turntable->autoLoopBeatInterval() == beats;
    const auto label = cell->textLabel();
    label->setText(beatIntervalText(beats));
    // Font and colour are set in both cases because a reused cell may still carry the highlight of
    // another row.
    label->setFont(current ? platform::Font::boldSystemFont(17) : platform::Font::systemFont(17));
    label->setTextColor(current ? platform::Color::rgb(0.0, 0.48, 1.0) : platform::Color::blackColor());
    return cell;
}

void DJTLoopDurationPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (m_turntable) m_turntable->setAutoLoopBeatInterval(beatIntervalForRow(indexPath.row));
}
