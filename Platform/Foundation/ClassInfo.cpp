/*
 * Builds class descriptions through chained calls and answers questions about them by walking the
 * superclass chain. The builder methods fill the class's own tables and return the description as
 * an rvalue, so that a finished chain can be moved into its final place. Lookups of properties,
 * actions and shared instances start at the class itself and go up, so the nearest entry wins,
 * while dependencies are gathered from every level. The tables have no lock, so building must end
 * before other threads read.
 */
#include "Platform/Foundation/ClassInfo.h"

#include "Platform/Foundation/Object.h"

#include <cctype>

namespace platform {
namespace {

// The other spelling of a Boolean getter: "enabled" ↔ "isEnabled".
std::string aliasOf(const std::string& name)
{
    // "isEnabled" becomes "enabled". The capital is required, so "island" counts as a bare name
    // and becomes "isIsland".
    if (name.size() > 2 && name.compare(0, 2, "is") == 0 && std::isupper(static_cast<unsigned char>(name[2]))) {
        std::string bare = name.substr(2);
        bare[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(bare[0])));
        return bare;
    }
    if (name.empty()) return {};
    std::string prefixed = "is" + name;
    prefixed[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(prefixed[2])));
    return prefixed;
}

}  // namespace

ClassInfo::ClassInfo(std::string name, const ClassInfo* superclass) : _name(std::move(name)), _superclass(superclass)
{
    // Copied once, so a superclass must have declared its dependencies before a subclass is
    // described; otherwise dependenciesOf() on the subclass would return early and miss them.
    _hasDependencies = superclass && superclass->_hasDependencies;
}

void ClassInfo::addProperty(Property property)
{
    // Copied first, because the property holding the key is itself moved into the map.
    const Key key = property.key;
    _properties.insert_or_assign(key, std::move(property));
}

ClassInfo&& ClassInfo::dependsOn(Key key, std::initializer_list<KeyPath> paths) &&
{
    auto& list = _dependencies[key];
    // Repeated calls for one key add to its paths, whereas a repeated property or action replaces
    // the earlier one.
    list.insert(list.end(), paths.begin(), paths.end());
    _hasDependencies = true;
    return std::move(*this);
}

ClassInfo&& ClassInfo::answers(std::initializer_list<std::string_view> operations) &&
{
    for (std::string_view operation : operations) _operations.emplace(operation);
    return std::move(*this);
}

ClassInfo&& ClassInfo::sharedInstance(Factory accessor) &&
{
    _sharedInstance = std::move(accessor);
    _operations.emplace("sharedInstance");
    return std::move(*this);
}

ClassInfo&& ClassInfo::classProperty(Key key, std::function<Value()> getter, std::function<void(const Value&)> setter) &&
{
    _classProperties.insert_or_assign(key, ClassProperty{key, std::move(getter), std::move(setter)});
    return std::move(*this);
}

ClassInfo&& ClassInfo::factory(Factory factory) &&
{
    _factory = std::move(factory);
    return std::move(*this);
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const noexcept
{
    // The walk starts here, so a class counts as a subclass of itself. Descriptions are compared
    // by address, not by name.
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (info == &other) return true;
    return false;
}

const ClassInfo::Property* ClassInfo::ownProperty(const Key& key) const
{
    const auto found = _properties.find(key);
    return found == _properties.end() ? nullptr : &found->second;
}

const ClassInfo::Property* ClassInfo::property(const Key& key) const
{
    // The exact key is tried on the whole chain before the alias, so for "enabled" a superclass's
    // "enabled" wins over this class's "isEnabled".
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (const Property* property = info->ownProperty(key)) return property;
    const std::string alias = aliasOf(key.name());
    if (alias.empty()) return nullptr;
    const Key aliasKey(alias);
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (const Property* property = info->ownProperty(aliasKey)) return property;
    return nullptr;
}

std::vector<KeyPath> ClassInfo::dependenciesOf(const Key& key) const
{
    std::vector<KeyPath> paths;
    if (!_hasDependencies) return paths;
    // The class's own paths come first and duplicates are kept. The key must match exactly; the
    // "is" alias is not tried.
    for (const ClassInfo* info = this; info; info = info->_superclass) {
        const auto found = info->_dependencies.find(key);
        if (found != info->_dependencies.end()) paths.insert(paths.end(), found->second.begin(), found->second.end());
    }
    return paths;
}

bool ClassInfo::answers(std::string_view operation) const
{
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (info->_operations.count(std::string(operation)) != 0) return true;
    return false;
}

const ClassInfo::Action* ClassInfo::actionNamed(std::string_view name) const
{
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (const auto found = info->_actions.find(std::string(name)); found != info->_actions.end()) return &found->second;
    return nullptr;
}

void ClassInfo::addAction(std::string name, Action action)
{
    _actions.insert_or_assign(std::move(name), std::move(action));
}

bool ClassInfo::canCreate() const noexcept { return static_cast<bool>(_factory); }

// The factory is not inherited: a class without one gives null even if its superclass could create
// instances.
Ref<Object> ClassInfo::create() const { return _factory ? _factory() : nullptr; }

Ref<Object> ClassInfo::sharedInstance() const
{
    // Unlike the factory, the accessor is inherited, so a subclass without its own returns its
    // superclass's shared instance.
    for (const ClassInfo* info = this; info; info = info->_superclass)
        if (info->_sharedInstance) return info->_sharedInstance();
    return nullptr;
}

const ClassInfo::ClassProperty* ClassInfo::classProperty(const Key& key) const
{
    for (const ClassInfo* info = this; info; info = info->_superclass) {
        const auto found = info->_classProperties.find(key);
        if (found != info->_classProperties.end()) return &found->second;
    }
    return nullptr;
}

}  // namespace platform
