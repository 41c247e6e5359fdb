/*
 * Builds an analysis controller for each deck in the model's turntable list and owns them until it
 * is destroyed.
 */
#include "Classes/model/DJProcessingFactory.h"

#include "Classes/decks/DJProcessingTurntableController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Assert.h"

const platform::ClassInfo& DJProcessingFactory::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJProcessingFactory>("DJProcessingFactory", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJProcessingFactory);

DJProcessingFactory::DJProcessingFactory() : DJProcessingFactory(DJModel::sharedDJModel()) {}

DJProcessingFactory::DJProcessingFactory(DJModel& model)
{
    QB_ASSERT_MAIN_THREAD();
    // Entries that are not a Turntable are skipped, so controllers() can be shorter than the list.
    for (const platform::Value& entry : model.turntables())
        if (auto* deck = entry.as<Turntable>())
            m_controllers.push_back(std::make_unique<DJProcessingTurntableController>(platform::Ref<Turntable>(deck)));
}

// Defined here because deleting the controllers needs their full type, which the header only
// declares.
DJProcessingFactory::~DJProcessingFactory() = default;
