/*
 * Watches the view's state object and, when another one takes its place, turns off the sampler
 * flag on the one being left.
 */
#include "Classes/model/DJModelViewStateController.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Classes/model/ModelViewState.h"

const platform::ClassInfo& DJModelViewStateController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJModelViewStateController>("DJModelViewStateController", Object::staticClassInfo());
    return info;
}

DJModelViewStateController::DJModelViewStateController() : DJModelViewStateController(DJModel::sharedDJModel()) {}

DJModelViewStateController::DJModelViewStateController(DJModel& model)
{
    using platform::Observe;
    m_observations.push_back(model.view()->observe(
        platform::KeyPath("state"), Observe::oldValue | Observe::newValue | Observe::initial, [](const platform::Change& c) {
            // A notice without an old state, or with the same state on both sides, changes
            // nothing.
            auto* left = c.oldValue.as<ModelViewState>();
            if (left && left != c.newValue.asObject()) left->setShowSampler(false);
        }));
}

QB_REGISTER_CLASS(DJModelViewStateController);
