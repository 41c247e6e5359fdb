#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/View.h"

#include <string>

namespace platform {

/// A view above or below a section of a table that the table keeps for reuse by its
/// identifier, as it keeps cells: made from an interface file registered with the table, handed
/// out again once a reload took it off the table. Subclasses put their views in the content
/// view and clear what they show in `prepareForReuse`. Main thread.
class PLATFORM_API TableViewHeaderFooterView : public View {
    QB_OBJECT(TableViewHeaderFooterView)
public:
    TableViewHeaderFooterView();
    explicit TableViewHeaderFooterView(Rect frame);

    const std::string& reuseIdentifier() const noexcept { return _reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { _reuseIdentifier = std::move(identifier); }
    /// Where the view's content goes: a view filling it, made when first asked for.
    virtual Ref<View> contentView();
    /// Called before the table hands the view out again.
    virtual void prepareForReuse() {}

private:
    std::string _reuseIdentifier;
    Ref<View> _contentView;
};

}  // namespace platform
