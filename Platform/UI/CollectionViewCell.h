#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/CollectionReusableView.h"

namespace platform {

/// One item of a collection view: a content view where subclasses and callers put their views,
/// over an optional background view and, while the item is selected or pressed, its selected
/// background view; all three fill the cell. Main thread.
class PLATFORM_API CollectionViewCell : public CollectionReusableView {
    QB_OBJECT(CollectionViewCell)
public:
    static inline const Key kSelected{"selected"};
    static inline const Key kHighlighted{"highlighted"};

    CollectionViewCell() : CollectionViewCell(Rect{}) {}
    explicit CollectionViewCell(Rect frame);

    const Ref<View>& contentView() const noexcept { return _contentView; }
    const Ref<View>& backgroundView() const noexcept { return _backgroundView; }
    void setBackgroundView(Ref<View> view);
    const Ref<View>& selectedBackgroundView() const noexcept { return _selectedBackgroundView; }
    void setSelectedBackgroundView(Ref<View> view);

    bool isSelected() const noexcept { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const noexcept { return _highlighted; }
    virtual void setHighlighted(bool highlighted);

    /// Leaves the selection and the press.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void showSelectedBackground();

    Ref<View> _contentView;
    Ref<View> _backgroundView;
    Ref<View> _selectedBackgroundView;
    bool _selected = false;
    bool _highlighted = false;
};

}  // namespace platform
