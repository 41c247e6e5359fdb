#pragma once

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>

class Turntable;

/// The auto-loop lengths of one deck as a list of ten, from 1/16 beat to 32 beats doubling
/// from row to row; the deck's length is the bold row, and choosing a row makes it the
/// deck's length. Follows the deck's length for as long as it lives. Main thread.
class DJTLoopDurationPanelController : public platform::TableViewController {
    QB_OBJECT(DJTLoopDurationPanelController)
public:
    static constexpr std::int64_t kRowCount = 10;
    static constexpr double kWidth = 76.0;

    explicit DJTLoopDurationPanelController(platform::Ref<Turntable> turntable);
    ~DJTLoopDurationPanelController() override;

    const platform::Ref<Turntable>& turntable() const noexcept { return m_turntable; }
    /// 0.0625 doubled `row` times.
    static float beatIntervalForRow(std::int64_t row);
    /// The text of a length: "1/16" to "1/2", then "1" to "32".
    static std::string beatIntervalText(float beats);

    /// Sizes the panel to the list's width and its rows' height.
    void viewDidLoad() override;

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::Ref<Turntable> m_turntable;
    platform::Observation m_intervalObservation;
};
