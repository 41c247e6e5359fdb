/*
 * Backs the view with a gradient layer and publishes that layer's settings as the view's own keyed
 * properties. The values live in the layer alone, so reads and writes by key and through the
 * accessors meet in one place.
 */
#include "Classes/iOS/kit/QBTGradientView.h"

const platform::ClassInfo& QBTGradientView::staticClassInfo()
{
    static const auto info = [] {
        auto description = platform::ClassInfo::describe<QBTGradientView>("QBTGradientView", platform::View::staticClassInfo());
        // The lambdas keep these pointers after the loop; they point at static keys, so they stay
        // valid.
        for (const platform::Key* key : {&platform::GradientLayer::kColors, &platform::GradientLayer::kLocations,
                                         &platform::GradientLayer::kStartPoint, &platform::GradientLayer::kEndPoint,
                                         &platform::GradientLayer::kType})
            description = std::move(description).property(
                *key, platform::ValueKind::none,
                [key](platform::Object& view) {
                    // The layer keeps them: they read and write its properties of the same name.
                    return static_cast<QBTGradientView&>(view).gradient()->valueForKey(*key);
                },
                [key](platform::Object& view, const platform::Value& value) {
                    static_cast<QBTGradientView&>(view).gradient()->setValueForKey(value, *key);
                });
        return description;
    }();
    return info;
}

QB_REGISTER_CLASS(QBTGradientView);

platform::Ref<platform::Layer> QBTGradientView::makeLayer() const
{
    return platform::make<platform::GradientLayer>();
}

platform::Ref<platform::GradientLayer> QBTGradientView::gradient() const
{
    // Relies on makeLayer: with another kind of layer the cast gives null, which the accessors
    // don't check for.
    return platform::dynamicRefCast<platform::GradientLayer>(layer());
}
