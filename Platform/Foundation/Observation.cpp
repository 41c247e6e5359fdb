/*
 * Ends one observation when its token is reset, overwritten or destroyed. All three go through
 * reset(), which empties the token before it touches the registration, so a second call finds
 * nothing left to do.
 */
#include "Platform/Foundation/Observation.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ObservationInfo.h"

namespace platform {

Observation::Observation(Weak<Object> target, std::weak_ptr<detail::Registration> registration) noexcept
    : _target(std::move(target)), _registration(std::move(registration))
{
}

Observation& Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        reset();
        _target = std::move(other._target);
        _registration = std::move(other._registration);
    }
    return *this;
}

Observation::~Observation() { reset(); }

void Observation::reset()
{
    std::shared_ptr<detail::Registration> registration = _registration.lock();
    _registration.reset();
    Ref<Object> target = _target.lock();
    _target = nullptr;
    if (!registration) return;
    registration->deactivate();
    // Taking the registration off the root's list also detaches it. Otherwise its entries, which
    // may sit on intermediate objects that are still alive, are detached directly.
    if (target && target->hasObservers()) target->observationInfo().takeRegistration(registration.get());
    else registration->detach(0);
}

bool Observation::isActive() const noexcept
{
    const auto registration = _registration.lock();
    return registration && registration->isActive() && !_target.expired();
}

}  // namespace platform
