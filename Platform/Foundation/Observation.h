#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Weak.h"

#include <memory>

namespace platform {

class Object;
namespace detail {
struct Registration;
}

/// A token for one observation made with `Object::observe`: destroying or resetting it
/// removes exactly that observation. It holds its target weakly, so it is harmless when the
/// target is already gone.
class PLATFORM_API Observation {
public:
    Observation() noexcept = default;
    Observation(Observation&& other) noexcept = default;
    Observation& operator=(Observation&& other) noexcept;
    ~Observation();

    void reset();
    bool isActive() const noexcept;

private:
    friend class Object;
    Observation(Weak<Object> target, std::weak_ptr<detail::Registration> registration) noexcept;

    Weak<Object> _target;
    std::weak_ptr<detail::Registration> _registration;
};

}  // namespace platform
