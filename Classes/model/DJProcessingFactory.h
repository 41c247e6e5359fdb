#pragma once
#include "Platform/Foundation/Object.h"

#include <memory>
#include <vector>

class DJModel;
class DJProcessingTurntableController;

/// Gives every deck of the model its analysis controller. Made by the object factory at
/// start; lives for the process. Main thread.
class DJProcessingFactory : public platform::Object {
    QB_OBJECT(DJProcessingFactory)
public:
    /// Over the shared model.
    DJProcessingFactory();
    /// Over `model`'s decks (tests use their own model).
    explicit DJProcessingFactory(DJModel& model);
    ~DJProcessingFactory() override;

    const std::vector<std::unique_ptr<DJProcessingTurntableController>>& controllers() const noexcept { return m_controllers; }

private:
    std::vector<std::unique_ptr<DJProcessingTurntableController>> m_controllers;
};
