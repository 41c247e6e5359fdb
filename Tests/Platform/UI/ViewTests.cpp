/*
 * Checks the view tree and the key-value side of View. The first tests follow ownership as views
 * are added, moved, removed and refused as a cycle. The later ones read, write and observe
 * properties by key, search the tree by tag, and reach through a view's bindings by key path. Each
 * test builds its own views, so none depends on what another left behind.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::make;
using platform::View;

TEST(ViewTest, AddingMovesAViewBetweenSuperviewsAndKeepsItsParentWeakly)
{
    auto first = make<View>();
    auto second = make<View>();
    auto child = make<View>();
    first->addSubview(child);
    EXPECT_EQ(child->superview(), first);
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second);
    second = nullptr;  // the parent goes; the child held elsewhere sees no parent
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewTest, RemovingKeepsTheViewAliveForItsHolder)
{
    auto parent = make<View>();
    platform::Weak<View> weakChild;
    {
        // The inner scope drops the test's own reference, so afterwards only the parent keeps the
        // child alive.
        auto child = make<View>();
        weakChild = platform::Weak<View>(child.get());
        parent->addSubview(child);
    }
    ASSERT_TRUE(weakChild.lock());
    // lock() gives a temporary reference that holds the view until the call returns; when it goes
    // at the end of the statement, the view goes with it.
    weakChild.lock()->removeFromSuperview();
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_FALSE(weakChild.lock());  // nobody holds it any more
}

TEST(ViewTest, RefusesCycles)
{
    auto parent = make<View>();
    auto child = make<View>();
    parent->addSubview(child);
    // A death test runs the call in a process of its own, so this one goes on; where death tests
    // are not supported, nothing is checked.
    EXPECT_DEATH_IF_SUPPORTED(child->addSubview(parent), "");
}

TEST(ViewTest, PropertiesAnswerKeyValueCodingAndObserving)
{
    auto view = make<View>(platform::Rect{1, 2, 3, 4});
    int hiddenNotices = 0;
    // Only changes of "hidden" count here: setting the tag below leaves the count at 1.
    auto token = view->observe("hidden", platform::Observe::newValue, [&](const platform::Change&) { ++hiddenNotices; });
    view->setValueForKey(platform::Value(true), View::kHidden);
    view->setValueForKey(platform::Value(7), View::kTag);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(hiddenNotices, 1);
    EXPECT_EQ(view->valueForKey(View::kTag).toInt(), 7);
    // A Rect travels through key-value coding boxed in a Value. Unboxing can come back empty, so
    // the result is checked before it is dereferenced.
    const auto frame = view->valueForKey(View::kFrame).unbox<platform::Rect>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, (platform::Rect{1, 2, 3, 4}));
    view->setValueForKey(platform::Value(platform::Boxed::of(platform::Rect{5, 6, 7, 8})), View::kFrame);
    EXPECT_EQ(view->frame(), (platform::Rect{5, 6, 7, 8}));
}

TEST(ViewTest, FindsViewsByTagDepthFirst)
{
    auto root = make<View>();
    auto middle = make<View>();
    auto leaf = make<View>();
    leaf->setTag(3);
    middle->addSubview(leaf);
    root->addSubview(middle);
    EXPECT_EQ(root->viewWithTag(3), leaf);
    EXPECT_EQ(root->viewWithTag(9), nullptr);
    // Only direct subviews are counted: the root holds middle, and leaf belongs to middle, so 1
    // and not 2.
    EXPECT_EQ(root->valueForKey(View::kSubviews).count(), 1u);
    EXPECT_TRUE(leaf->isDescendantOf(*root));
    EXPECT_FALSE(root->isDescendantOf(*leaf));
}

TEST(ViewTest, BindingsAreTheAssociatedValueThatKeyPathsReachInto)
{
    auto view = make<View>();
    EXPECT_TRUE(view->bindings().isNone());
    // The path goes from bindings to value to modelKeyPath. With no bindings the write ends at the
    // first step, without an error and without creating a dictionary.
    view->setValueForKeyPath(platform::Value("turntable1.gain"), platform::KeyPath("bindings.value.modelKeyPath"));
    EXPECT_TRUE(view->bindings().isNone());   // nothing attached: nothing to fill

    auto description = make<platform::MutableDictionary>();
    auto bindings = make<platform::MutableDictionary>();
    bindings->setObjectForKey(platform::Value(description), "value");
    view->setValueForKey(platform::Value(bindings), View::kBindings);
    // Compares addresses: the key and the associated value lead to the same dictionary, not to a
    // copy.
    EXPECT_EQ(view->associatedValue("bindings").asObject(), bindings.get());

    view->setValueForKeyPath(platform::Value("turntable2.gain"), platform::KeyPath("bindings.value.modelKeyPath"));
    // The write went through both dictionaries into the very description made above, so its holder
    // sees the new text.
    EXPECT_EQ(description->objectForKey("modelKeyPath").toString(), "turntable2.gain");
    EXPECT_EQ(view->valueForKeyPath(platform::KeyPath("bindings.value.modelKeyPath")).toString(), "turntable2.gain");

    view->setBindings(platform::Value());
    EXPECT_TRUE(view->associatedValue("bindings").isNone());
}

}  // namespace
