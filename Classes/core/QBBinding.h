#pragma once
#include "Classes/core/QBBindingsContainer.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

/// Binds a whole view tree from the binding descriptions attached to its views: each
/// description becomes a model binding or a MIDI-model binding, with the deck number put into
/// "turntable." key paths. A subview marked as bindings container is left to bind its own
/// subtree. Class operations only; main thread.
class QBBinding {
public:
    QBBinding() = delete;

    /// The object's descriptions, made and attached on first use.
    static platform::Ref<QBBindingsContainer> bindings(platform::Object& object);
    static bool isBindingsContainer(const platform::Object& object);
    static void setIsBindingsContainer(platform::Object& object, bool container);
    /// `bindControlsWithTurntableNumber` with 0.
    static void bindControls(platform::Object& root);
    /// Marks `root` as container, then binds it and every subview not marked as container.
    static void bindControlsWithTurntableNumber(platform::Object& root, std::uint32_t number);
    /// Undoes the bindings of `root` and of every subview not marked as container.
    static void unbindControls(platform::Object& root);
    /// For number 1 or more, "turntable." at the start of `keyPath` or after a dot becomes
    /// "turntable<number>."; otherwise the path is returned unchanged.
    static std::string adjustBindingKeyPath(const std::string& keyPath, std::uint32_t number);

private:
    static void bindTree(platform::Object& object, std::uint32_t number);
};
