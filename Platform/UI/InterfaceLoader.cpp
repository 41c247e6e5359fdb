/*
 * Turns a parsed interface file into live views in two passes. Builder::make goes down the element
 * tree, creates each view by class name, sets its values, records it in _made and adds it to its
 * parent. Builder::wire then goes over that record to fill the owner's outlets, attach actions and
 * send awakeFromNib. The static InterfaceLoader methods find and read the file and end in the
 * private instantiate, where a null owner means that the root view owns the file.
 */
#include "Platform/UI/InterfaceLoader.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/View.h"

#include <vector>

namespace platform {

namespace {

/// One load: the views made so far, in file order, for the wiring after the tree stands.
class Builder {
public:
    /// No owner: the root view made first owns the file.
    explicit Builder(Object* owner) : _owner(owner) {}

    Result<Ref<View>> make(const InterfaceElement& element);
    VoidResult wire();

private:
    struct Made {
        const InterfaceElement* element;
        Ref<View> view;
    };

    Object* _owner;
    // Parents stand before their subviews, so front() is the root. The element pointers lead into
    // the InterfaceFile, which has to outlive the Builder.
    std::vector<Made> _made;
};

Error loadError(const InterfaceElement& element, const std::string& what)
{
    // Tag 0 counts as no tag and is left out; a Label with tag 7 is named as "Label (tag 7): " and
    // then the reason.
    return Error("InterfaceLoader", 1, element.className + (element.tag != 0 ? " (tag " + std::to_string(element.tag) + ")" : "") + ": " + what);
}

Result<Ref<View>> Builder::make(const InterfaceElement& element)
{
    const ClassInfo* info = ClassRegistry::shared().lookup(element.className);
    if (!info) return loadError(element, "no class of that name");
    // Checked before create(), so that a class which is no view is turned down without making an
    // object of it.
    if (!info->isSubclassOf(View::staticClassInfo())) return loadError(element, "not a view class");
    Ref<Object> object = info->create();
    if (!object) return loadError(element, "the class cannot be made by name");
    Ref<View> view = dynamicRefCast<View>(object);
    if (element.frame) view->setFrame(*element.frame);
    view->setAutoresizingMask(element.autoresizingMask);
    view->setTag(element.tag);
    for (const auto& [path, value] : element.properties) {
        const KeyPath keyPath(path);
        if (keyPath.empty()) return loadError(element, "an empty key path");
        const ClassInfo::Property* property = view->classInfo().property(keyPath.first());
        if (!property) return loadError(element, "no property \"" + keyPath.first().name() + "\"");
        // Only a one-key path writes the property itself. With a longer path the first property is
        // read and the value is set further along, so a read-only first property is accepted
        // there.
        if (keyPath.size() == 1 && !property->set) return loadError(element, "property \"" + path + "\" is read-only");
        view->setValueForKeyPath(value, keyPath);
    }
    if (!element.bindings.empty()) view->setBindings(Value(element.bindings));
    _made.push_back({&element, view});
    for (const auto& childElement : element.subviews) {
        auto child = make(childElement);
        if (!child) return child.error();
        view->addSubview(*child);
    }
    return view;
}

VoidResult Builder::wire()
{
    if (_made.empty()) return {};
    Object& owner = _owner ? *_owner : *_made.front().view;
    const ClassInfo& ownerInfo = owner.classInfo();
    for (const auto& [element, view] : _made) {
        if (!element->outlet.empty()) {
            const ClassInfo::Property* property = ownerInfo.property(Key(element->outlet));
            if (!property || !property->set)
                return loadError(*element, ownerInfo.name() + " has no outlet \"" + element->outlet + "\"");
            owner.setValueForKey(Value(view), Key(element->outlet));
        }
        if (element->actions.empty()) continue;
        auto* control = dynamic_cast<Control*>(view.get());
        if (!control) return loadError(*element, "only controls send actions");
        for (const auto& [events, name] : element->actions) {
            const ClassInfo::Action* action = ownerInfo.actionNamed(name);
            if (!action) return loadError(*element, ownerInfo.name() + " has no action \"" + name + "\"");
            // The action is looked up once and copied into the closure, so a wrong name fails the
            // load and not a later control event.
            control->addTarget(owner, [method = *action](Object& target, Control& sender, Event*) { method(target, sender); },
                               events);
        }
    }
    // A loop of its own, so that a waking view finds the outlets and actions of all the others in
    // place. A wiring error returns before any view is woken.
    for (const auto& made : _made) made.view->awakeFromNib();
    return {};
}

}  // namespace

std::optional<std::string> InterfaceLoader::pathFor(std::string_view name, const Bundle& bundle)
{
    return bundle.pathForResource(name, kExtension, kFolder);
}

// Code 2 means that the bundle has no file for the name; errors from reading and parsing are
// passed on as they come, and those from building carry code 1.
Result<Ref<View>> InterfaceLoader::load(std::string_view name, Object& owner, const Bundle& bundle)
{
    const auto path = pathFor(name, bundle);
    if (!path) return Error("InterfaceLoader", 2, "no interface file \"" + std::string(name) + "\"");
    auto file = InterfaceFile::read(*path);
    if (!file) return file.error();
    return instantiate(*file, owner);
}

Result<Ref<View>> InterfaceLoader::loadOwnedByRoot(std::string_view name, const Bundle& bundle)
{
    const auto path = pathFor(name, bundle);
    if (!path) return Error("InterfaceLoader", 2, "no interface file \"" + std::string(name) + "\"");
    auto file = InterfaceFile::read(*path);
    if (!file) return file.error();
    return instantiateOwnedByRoot(*file);
}

Result<Ref<View>> InterfaceLoader::instantiateOwnedByRoot(const InterfaceFile& file)
{
    return instantiate(file, nullptr);
}

Result<Ref<View>> InterfaceLoader::instantiate(const InterfaceFile& file, Object& owner)
{
    return instantiate(file, &owner);
}

Result<Ref<View>> InterfaceLoader::instantiate(const InterfaceFile& file, Object* owner)
{
    Builder builder(owner);
    auto root = builder.make(file.root());
    if (!root) return root.error();
    if (auto wired = builder.wire(); !wired) return wired.error();
    return root;
}

}  // namespace platform
