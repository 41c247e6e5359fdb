#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <vector>

namespace platform {

/// A node of the retained view tree: owns its subviews in back-to-front order and knows its
/// superview weakly; carries a tag, a hidden flag and a frame in its superview's coordinates,
/// all answering key-value coding and observing. Drawing comes later. Main thread.
class PLATFORM_API View : public Object {
    QB_OBJECT(View)
public:
    static inline const Key kTag{"tag"};
    static inline const Key kHidden{"hidden"};
    static inline const Key kFrame{"frame"};
    static inline const Key kSubviews{"subviews"};
    static inline const Key kSuperview{"superview"};
    static inline const Key kBindings{"bindings"};

    View() = default;
    explicit View(Rect frame) : _frame(frame) {}
    ~View() override;

    /// Adds `view` on top of the others, first taking it from any superview it had.
    void addSubview(const Ref<View>& view);
    /// Takes the view out of its superview; nothing when it has none.
    void removeFromSuperview();
    /// The subviews, back to front.
    const std::vector<Ref<View>>& subviews() const noexcept { return _subviews; }
    ValueArray subviewValues() const;
    /// Null when the view is not in a tree or its superview is gone.
    Ref<View> superview() const { return _superview.lock(); }
    /// Whether `view` is this view or lies below it.
    bool isDescendantOf(const View& view) const;
    /// The first view in this subtree (this view included, depth first) with `tag`, or null.
    Ref<View> viewWithTag(std::int64_t tag);

    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag);
    bool isHidden() const noexcept { return _hidden; }
    void setHidden(bool hidden);
    Rect frame() const noexcept { return _frame; }
    void setFrame(Rect frame);

    /// The binding descriptions attached as the associated value "bindings", or none. Key
    /// paths such as "bindings.value.modelKeyPath" reach through it into a description, so
    /// interface files and the binder fill descriptions by key-value coding.
    Value bindings() const { return associatedValue(kBindings.name()); }
    /// Attaches `bindings` as the associated value "bindings"; none removes it.
    void setBindings(const Value& bindings) { setAssociatedValue(kBindings.name(), bindings); }

private:
    void removeSubview(const View& view);

    std::vector<Ref<View>> _subviews;
    Weak<View> _superview;
    std::int64_t _tag = 0;
    bool _hidden = false;
    Rect _frame;
};

}  // namespace platform
