#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

/// The header above a song list: the song count at the left, the "Sort" button (lit while
/// the list is sorted) and the "More..." button at the right. Main thread.
class VQMediaItemsTableHeaderView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaItemsTableHeaderView)
public:
    static constexpr double kHeight = 58.0;

    explicit VQMediaItemsTableHeaderView(platform::Rect frame = {0, 0, 320, kHeight});

    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _count; }
    const platform::Ref<platform::Button>& sortButton() const noexcept { return _sort; }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _more; }
    /// Whether the sort button shows that a sort is in force.
    bool isSortActive() const noexcept { return _sort->isSelected(); }
    void setSortActive(bool active);

    void layoutSubviews() override;

private:
    void applyColours();

    platform::Ref<platform::Label> _count;
    platform::Ref<platform::Button> _sort;
    platform::Ref<platform::Button> _more;
};
