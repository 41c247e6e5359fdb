/*
 * Checks two views whose properties are stored in their own layers. QBTGradientView hands its
 * colours, locations, type and points to a gradient layer that is the view's backing layer,
 * whether they come by key or by setter. QBTShadowView does the same for its shadow values and, on
 * layout, also fits the shadow's path to its bounds.
 */
#include "Classes/iOS/kit/QBTGradientView.h"
#include "Classes/iOS/kit/QBTShadowView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Path.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Key;
using platform::make;
using platform::Value;

TEST(QBTGradientViewTest, ItsPropertiesAreItsGradientLayers)
{
    const auto view = make<QBTGradientView>(platform::Rect{0, 0, 20, 40});
    ASSERT_NE(view->gradient(), nullptr);
    // The gradient is the backing layer itself and not a sublayer, so it needs no resizing of its
    // own.
    EXPECT_EQ(view->gradient(), view->layer());

    // By key, as interface files and skins set them.
    view->setValueForKey(Value(platform::ValueArray{Value(Color::rgb(1, 0, 0)), Value(Color::rgb(0, 0, 1))}),
                         Key("colors"));
    view->setValueForKey(Value(platform::ValueArray{Value(0.0), Value(0.25)}), Key("locations"));
    view->setValueForKey(Value("radial"), Key("type"));
    view->setEndPoint({1.0, 0.5});
    ASSERT_EQ(view->gradient()->colors().size(), 2u);
    EXPECT_TRUE(view->gradient()->colors()[1]->isEqual(*Color::rgb(0, 0, 1)));
    EXPECT_EQ(view->gradient()->locations(), (std::vector<double>{0.0, 0.25}));
    EXPECT_EQ(view->gradient()->type(), "radial");
    EXPECT_EQ(view->gradient()->endPoint(), (platform::Point{1.0, 0.5}));
    // Reading by key has to give back what was written by key, so both directions go through the
    // layer.
    EXPECT_EQ(view->valueForKey(Key("type")).toString(), "radial");
    EXPECT_EQ(view->valueForKey(Key("colors")).count(), 2u);
}

TEST(QBTShadowViewTest, TheShadowIsTheLayersAndFollowsTheBounds)
{
    const auto view = make<QBTShadowView>(platform::Rect{0, 0, 30, 20});
    view->setValueForKey(Value(0.5f), Key("shadowOpacity"));
    view->setShadowRadius(4.0);
    view->setShadowOffset({0.0, 2.0});
    EXPECT_FLOAT_EQ(view->layer()->shadowOpacity(), 0.5f);
    EXPECT_DOUBLE_EQ(view->layer()->shadowRadius(), 4.0);
    EXPECT_EQ(view->layer()->shadowOffset(), (platform::Size{0.0, 2.0}));
    view->setShadowColor(nullptr);
    EXPECT_EQ(view->shadowColor(), nullptr);   // no layer colour reads as none

    // The path is brought up to date by layout, so each change of size below is followed by a
    // layout pass before the path is read.
    view->layoutIfNeeded();
    EXPECT_EQ(view->layer()->shadowPath(), platform::Path::rect({0, 0, 30, 20}));
    view->setFrame({5, 5, 50, 10});
    view->layoutIfNeeded();
    // The path is in the view's own coordinates: the frame's origin of 5, 5 does not appear in it,
    // while its size of 50 by 10 does.
    EXPECT_EQ(view->layer()->shadowPath(), platform::Path::rect({0, 0, 50, 10}));
    view->setBounds({0, 0, 12, 12});
    view->layoutIfNeeded();
    EXPECT_EQ(view->layer()->shadowPath(), platform::Path::rect({0, 0, 12, 12}));
}

}  // namespace
