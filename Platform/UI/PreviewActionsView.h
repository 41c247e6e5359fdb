#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PreviewAction.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

/// The sheet of a preview's actions under it: one row of its title each, the row under the
/// pointer lit. Only shows them: the press that revealed it chooses. Main thread.
class PLATFORM_API PreviewActionsView final : public View {
    QB_OBJECT(PreviewActionsView)
public:
    static constexpr double kRowHeight = 44.0;

    /// The sheet of `actions`, `width` points wide and as high as its rows.
    PreviewActionsView(std::vector<PreviewAction> actions, double width);

    /// The height of a sheet of `count` rows.
    static double heightForActions(std::size_t count) noexcept { return kRowHeight * static_cast<double>(count); }

    const std::vector<PreviewAction>& actions() const noexcept { return _actions; }
    const std::vector<Ref<Label>>& rowLabels() const noexcept { return _rows; }
    /// The action whose row holds `point` (in the sheet), if any.
    std::optional<std::size_t> actionAtPoint(Point point) const;
    /// The frame of the row of action `index`, in the sheet.
    Rect rectForAction(std::size_t index) const;
    std::optional<std::size_t> highlightedAction() const noexcept { return _highlighted; }
    void setHighlightedAction(std::optional<std::size_t> index);

private:
    std::vector<PreviewAction> _actions;
    std::vector<Ref<Label>> _rows;
    std::optional<std::size_t> _highlighted;
};

}  // namespace platform
