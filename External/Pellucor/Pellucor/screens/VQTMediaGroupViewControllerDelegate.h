#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>

class KWCMediaGroup;
class VQTMediaGroupCell;
class VQTMediaGroupViewController;

namespace platform {
class ViewController;
}

/// What a group screen asks the screen that holds it. Every question may go unanswered (none):
/// the group screen then keeps its own way: every layout supported, a tapped group row kept
/// selected, a child screen pushed. Main thread.
class VQTMediaGroupViewControllerDelegate {
public:
    virtual ~VQTMediaGroupViewControllerDelegate() = default;
    /// Whether `layout` (0 table, 1 grid) may show; false falls back to the table.
    virtual std::optional<bool> mediaGroupViewControllerIsContentLayoutSupported(VQTMediaGroupViewController&, std::int64_t layout)
    {
        return std::nullopt;
    }
    /// A row of a child group was made; the delegate may restyle it.
    virtual void mediaGroupViewControllerConfigureTableViewCell(VQTMediaGroupViewController&, VQTMediaGroupCell&, const platform::Ref<KWCMediaGroup>&) {}
    /// Whether a tapped child group's row stays selected.
    virtual std::optional<bool> mediaGroupViewControllerShouldHighlightMediaGroupOnSelection(VQTMediaGroupViewController&,
                                                                                           const platform::Ref<KWCMediaGroup>&)
    {
        return std::nullopt;
    }
    /// Whether the group screen shows `child` itself (pushes it); false: the delegate has.
    virtual std::optional<bool> mediaGroupViewControllerWillPresentViewController(VQTMediaGroupViewController&,
                                                                                const platform::Ref<platform::ViewController>& child,
                                                                                const platform::Ref<KWCMediaGroup>&)
    {
        return std::nullopt;
    }
    /// The lists show a new content.
    virtual void mediaGroupViewControllerMediaGroupContentDidChange(VQTMediaGroupViewController&) {}
    /// Either list scrolled.
    virtual void mediaGroupViewControllerContentScrollViewDidScroll(VQTMediaGroupViewController&) {}
};
