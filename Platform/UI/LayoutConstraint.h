#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class View;

/// One linear relation between two views' edges or sizes: first.attribute = second.attribute ×
/// multiplier + constant (with no second item: first.attribute = constant). The view the
/// constraint is added to, an ancestor of both items, solves it when it lays out. A constraint
/// of a higher priority wins over a lower one that contradicts it; 1000 is required. Main thread.
class PLATFORM_API LayoutConstraint : public Object {
    QB_OBJECT(LayoutConstraint)
public:
    enum class Attribute : std::uint8_t { none, left, right, top, bottom, width, height, centerX, centerY };
    enum class Relation : std::int8_t { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };
    static constexpr float kPriorityRequired = 1000.0f;
    static constexpr float kPriorityDefaultHigh = 750.0f;
    static constexpr float kPriorityDefaultLow = 250.0f;
    /// The spacing "-" stands for in a visual format, and between a view and its superview's edge.
    static constexpr double kStandardSpacing = 8.0;

    LayoutConstraint(View* first, Attribute firstAttribute, Relation relation, View* second, Attribute secondAttribute,
                     double multiplier, double constant, float priority = kPriorityRequired);

    /// The constraints a visual format describes ("H:|-0-[a(300)]-1-[b]-0-|", "V:[bar]|"): views
    /// named in `views`, numbers or names of `metrics` as constants, "@" priorities, "==", ">="
    /// and "<=" relations, and a view's size equal to another's ("[a(==b)]"). An error names
    /// what does not parse or a view that is not in `views`.
    static Result<std::vector<Ref<LayoutConstraint>>> constraintsWithVisualFormat(
        std::string_view format, const std::map<std::string, Ref<View>, std::less<>>& views,
        const std::map<std::string, double, std::less<>>& metrics = {});

    Ref<View> firstItem() const;
    Attribute firstAttribute() const noexcept { return _firstAttribute; }
    Relation relation() const noexcept { return _relation; }
    Ref<View> secondItem() const;
    Attribute secondAttribute() const noexcept { return _secondAttribute; }
    double multiplier() const noexcept { return _multiplier; }
    double constant() const noexcept { return _constant; }
    /// Changes the constant; the view that holds the constraint lays out again.
    void setConstant(double constant);
    float priority() const noexcept { return _priority; }
    void setPriority(float priority) { _priority = priority; }

    /// The view the constraint was added to, null while in none.
    Ref<View> owner() const;

private:
    friend class View;
    Weak<View> _first;
    Weak<View> _second;
    Weak<View> _owner;
    Attribute _firstAttribute;
    Attribute _secondAttribute;
    Relation _relation;
    double _multiplier;
    double _constant;
    float _priority;
};

using LayoutConstraints = std::vector<Ref<LayoutConstraint>>;

}  // namespace platform
