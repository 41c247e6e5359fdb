#include "Platform/UI/View.h"

#include "Platform/Foundation/Assert.h"

#include <algorithm>

namespace platform {

const ClassInfo& View::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<View>("View", Object::staticClassInfo())
            .property(kTag, &View::tag, &View::setTag)
            .property(kHidden, &View::isHidden, &View::setHidden)
            .property(kFrame, &View::frame, &View::setFrame)
            .readOnly(kSubviews, &View::subviewValues)
            .readOnly(kSuperview, &View::superview)
            .property(kBindings, &View::bindings, &View::setBindings);
    return info;
}

View::~View()
{
    // Subviews outliving this view must not see a superview any more.
    for (const auto& view : _subviews) view->_superview = Weak<View>();
}

void View::addSubview(const Ref<View>& view)
{
    QB_ASSERT_MAIN_THREAD();
    if (!QB_VERIFY(view && view.get() != this && !isDescendantOf(*view))) return;  // no cycles in the tree
    const Ref<View> keep = view;
    view->removeFromSuperview();
    {
        const ChangeNotice notice(*this, kSubviews);
        _subviews.push_back(keep);
    }
    const ChangeNotice notice(*keep, kSuperview);
    keep->_superview = Weak<View>(this);
}

void View::removeFromSuperview()
{
    QB_ASSERT_MAIN_THREAD();
    auto parent = superview();
    if (!parent) return;
    const Ref<View> keep = retained(this);  // the superview may hold the last reference
    parent->removeSubview(*this);
    const ChangeNotice notice(*this, kSuperview);
    _superview = Weak<View>();
}

void View::removeSubview(const View& view)
{
    const ChangeNotice notice(*this, kSubviews);
    _subviews.erase(std::remove_if(_subviews.begin(), _subviews.end(), [&](const Ref<View>& each) { return each.get() == &view; }),
                    _subviews.end());
}

ValueArray View::subviewValues() const
{
    return ValueArray(_subviews.begin(), _subviews.end());
}

bool View::isDescendantOf(const View& view) const
{
    for (Ref<View> node = retained(const_cast<View*>(this)); node; node = node->superview())
        if (node.get() == &view) return true;
    return false;
}

Ref<View> View::viewWithTag(std::int64_t tag)
{
    if (_tag == tag) return retained(this);
    for (const auto& view : _subviews)
        if (auto found = view->viewWithTag(tag)) return found;
    return nullptr;
}

void View::setTag(std::int64_t tag)
{
    const ChangeNotice notice(*this, kTag);
    _tag = tag;
}

void View::setHidden(bool hidden)
{
    const ChangeNotice notice(*this, kHidden);
    _hidden = hidden;
}

void View::setFrame(Rect frame)
{
    const ChangeNotice notice(*this, kFrame);
    _frame = frame;
}

QB_REGISTER_CLASS(View);

}  // namespace platform
