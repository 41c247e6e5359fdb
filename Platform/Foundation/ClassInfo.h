#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/ValueConversion.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class Object;

/// The description of one class: its name, superclass, factory, typed properties for access
/// by name, dependent keys, the optional operations it answers and its class-level
/// properties. Made once per class in a function-local static; read from any thread.
class PLATFORM_API ClassInfo {
public:
    using Factory = std::function<Ref<Object>()>;
    using Getter = std::function<Value(Object&)>;
    using Setter = std::function<void(Object&, const Value&)>;
    /// An action method: the target and the object that sent the action.
    using Action = std::function<void(Object& target, Object& sender)>;

    struct Property {
        Key key;
        ValueKind type = ValueKind::none;  ///< the declared kind of the getter's result
        Getter get;
        Setter set;                        ///< empty for a read-only property
    };

    struct ClassProperty {
        Key key;
        std::function<Value()> get;
        std::function<void(const Value&)> set;
    };

    /// Starts the description of `T`; a default-constructible concrete `T` gets a factory.
    template <class T>
    static ClassInfo describe(std::string name, const ClassInfo* superclass)
    {
        ClassInfo info(std::move(name), superclass);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info._factory = [] { return Ref<Object>(make<T>()); };
        return info;
    }
    template <class T>
    static ClassInfo describe(std::string name, const ClassInfo& superclass) { return describe<T>(std::move(name), &superclass); }

    /// A property read and written through member functions of `C`.
    template <class C, class R, class A>
    ClassInfo&& property(Key key, R (C::*getter)() const, void (C::*setter)(A)) &&
    {
        using Stored = std::remove_cvref_t<A>;
        addProperty({key, valueKindOf<std::remove_cvref_t<R>>(),
                     [getter](Object& object) { return toValue((static_cast<C&>(object).*getter)()); },
                     [setter](Object& object, const Value& value) {
                         (static_cast<C&>(object).*setter)(fromValue<Stored>(value));
                     }});
        return std::move(*this);
    }
    template <class C, class R>
    ClassInfo&& readOnly(Key key, R (C::*getter)() const) &&
    {
        addProperty({key, valueKindOf<std::remove_cvref_t<R>>(),
                     [getter](Object& object) { return toValue((static_cast<C&>(object).*getter)()); }, {}});
        return std::move(*this);
    }
    /// A property given by functions, for computed or non-member access.
    ClassInfo&& property(Key key, ValueKind type, Getter getter, Setter setter = {}) &&
    {
        addProperty({key, type, std::move(getter), std::move(setter)});
        return std::move(*this);
    }
    /// Observers of `key` are told whenever one of `paths` (taken from an instance) changes.
    ClassInfo&& dependsOn(Key key, std::initializer_list<KeyPath> paths) &&;
    /// Optional operations that instances answer ("awakeFromNib", delegate operations, …).
    ClassInfo&& answers(std::initializer_list<std::string_view> operations) &&;
    /// An action that interface files connect by name ("a_toggleTools"): `method` of `C`
    /// taking its sender as an `S`; a sender of another class is not passed on.
    template <class C, class S>
    ClassInfo&& action(std::string name, void (C::*method)(S&)) &&
    {
        addAction(std::move(name), [method](Object& target, Object& sender) {
            if (auto* typed = dynamic_cast<S*>(&sender)) (static_cast<C&>(target).*method)(*typed);
        });
        return std::move(*this);
    }
    /// The class's shared instance; makes the class answer "sharedInstance".
    ClassInfo&& sharedInstance(Factory accessor) &&;
    ClassInfo&& classProperty(Key key, std::function<Value()> getter, std::function<void(const Value&)> setter = {}) &&;
    ClassInfo&& factory(Factory factory) &&;

    const std::string& name() const noexcept { return _name; }
    const ClassInfo* superclass() const noexcept { return _superclass; }
    bool isSubclassOf(const ClassInfo& other) const noexcept;

    /// The property for `key` here or in a superclass; "enabled" also finds a property
    /// registered as "isEnabled" and the other way round.
    const Property* property(const Key& key) const;
    /// The paths `key` depends on, collected over the class and its superclasses.
    std::vector<KeyPath> dependenciesOf(const Key& key) const;
    bool hasDependencies() const noexcept { return _hasDependencies; }
    bool answers(std::string_view operation) const;
    /// The action named `name` here or in a superclass, or null.
    const Action* actionNamed(std::string_view name) const;
    bool canCreate() const noexcept;
    /// A new instance from the factory, or null when the class has none.
    Ref<Object> create() const;
    /// The shared instance, or null when the class has none.
    Ref<Object> sharedInstance() const;
    const ClassProperty* classProperty(const Key& key) const;

    ClassInfo(ClassInfo&&) noexcept = default;
    ClassInfo& operator=(ClassInfo&&) noexcept = default;
    ClassInfo(const ClassInfo&) = delete;

private:
    ClassInfo(std::string name, const ClassInfo* superclass);
    void addProperty(Property property);
    void addAction(std::string name, Action action);
    const Property* ownProperty(const Key& key) const;

    std::string _name;
    const ClassInfo* _superclass = nullptr;
    Factory _factory;
    Factory _sharedInstance;
    std::unordered_map<Key, Property> _properties;
    std::unordered_map<Key, std::vector<KeyPath>> _dependencies;
    std::unordered_set<std::string> _operations;
    std::unordered_map<std::string, Action> _actions;
    std::unordered_map<Key, ClassProperty> _classProperties;
    bool _hasDependencies = false;
};

}  // namespace platform
