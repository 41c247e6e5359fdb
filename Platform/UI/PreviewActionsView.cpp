/*
 * Builds a fixed stack of equally high title rows and maps between points and row indexes. The
 * constructor lays the rows out once through rectForAction, and actionAtPoint inverts that
 * mapping, so both rest on kRowHeight. One index serves the actions, the labels and the highlight;
 * no handler is called here.
 */
#include "Platform/UI/PreviewActionsView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Layer.h"

#include <cmath>
#include <utility>

namespace platform {

const ClassInfo& PreviewActionsView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PreviewActionsView>("PreviewActionsView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(PreviewActionsView);

// The base is initialised ahead of the members, so the height reads the size before the move
// empties the vector: three actions give 132 points.
PreviewActionsView::PreviewActionsView(std::vector<PreviewAction> actions, double width)
    : View(Rect{0, 0, width, heightForActions(actions.size())}), _actions(std::move(actions))
{
    setBackgroundColor(Color::whiteColor());
    layer()->setCornerRadius(8.0);
    // The lit row follows the sheet's rounded corners.
    setClipsToBounds(true);
    layer()->setShadowOpacity(0.3f);
    layer()->setShadowRadius(8.0);
    layer()->setShadowOffset({0, 2});
    for (std::size_t index = 0; index < _actions.size(); ++index) {
        auto row = make<Label>(rectForAction(index));
        row->setText(_actions[index].title);
        row->setFont(Font::systemFont(18.0));
        row->setTextColor(Color::rgb(0.0, 122.0 / 255.0, 1.0));
        row->setTextAlignment(TextAlignment::center);
        if (index > 0) {
            auto separator = make<View>(Rect{0, 0, width, 0.5});
            separator->setBackgroundColor(Color::white(0.8));
            row->addSubview(separator);
        }
        addSubview(row);
        _rows.push_back(std::move(row));
    }
}

std::optional<std::size_t> PreviewActionsView::actionAtPoint(Point point) const
{
    // Negative y must go before the cast to an unsigned index. The foot is tested through the
    // index: with three rows, y 43.9 gives 0, 44 gives 1, and 132 gives 3, hence none.
    if (point.x < 0.0 || point.x >= bounds().width || point.y < 0.0) return std::nullopt;
    const auto index = static_cast<std::size_t>(std::floor(point.y / kRowHeight));
    if (index >= _actions.size()) return std::nullopt;
    return index;
}

Rect PreviewActionsView::rectForAction(std::size_t index) const
{
    return {0, kRowHeight * static_cast<double>(index), bounds().width, kRowHeight};
}

void PreviewActionsView::setHighlightedAction(std::optional<std::size_t> index)
{
    if (index == _highlighted) return;
    _highlighted = index;
    // An empty index equals no row, so passing none clears them all.
    for (std::size_t row = 0; row < _rows.size(); ++row)
        _rows[row]->setBackgroundColor(index == row ? Color::white(0.9) : Color::clearColor());
}

}  // namespace platform
