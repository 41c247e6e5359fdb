#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UI/InterfaceFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Bundle;
class View;

/// Makes the views an interface file describes and wires them to their owner: each view is
/// made by its registered class (a `View` or a subclass), gets its frame, autoresizing mask,
/// tag, properties and binding descriptions, and joins its parent; then outlets are stored in
/// the owner's properties and each `a_` action becomes a target of its control that calls
/// the owner's action of that name. Every view hears `awakeFromNib` once all are wired, in
/// file order. A class, property, outlet or action that does not exist fails the whole load
/// with an error naming it; nothing half-made is returned. Main thread.
class PLATFORM_API InterfaceLoader {
public:
    /// Interface files live in this folder of the bundle, with this extension.
    static constexpr std::string_view kFolder = "Interfaces";
    static constexpr std::string_view kExtension = "json";

    /// The file for `name` among its device variants in `bundle`, or none.
    static std::optional<std::string> pathFor(std::string_view name, const Bundle& bundle);
    /// Reads the file for `name` from `bundle` and makes its views for `owner`.
    static Result<Ref<View>> load(std::string_view name, Object& owner, const Bundle& bundle);
    static Result<Ref<View>> instantiate(const InterfaceFile& file, Object& owner);
    /// Reads the file for `name` whose root view is its own owner, as a reusable header or
    /// cell made from a file is: outlets and actions go to the root.
    static Result<Ref<View>> loadOwnedByRoot(std::string_view name, const Bundle& bundle);
    static Result<Ref<View>> instantiateOwnedByRoot(const InterfaceFile& file);

private:
    static Result<Ref<View>> instantiate(const InterfaceFile& file, Object* owner);
};

}  // namespace platform
