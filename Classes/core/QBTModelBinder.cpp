/*
 * Keeps a list of bindings between one model and many controls, and turns each into a key-value
 * observation on the model. A binding enters the list first, its control then gets the current
 * value, and the observation follows, at once or on a later main-queue turn. Unbinding goes the
 * other way: the entry leaves the list under the lock, then its observer is removed. The lock
 * covers the model reference and the list, and is released before the model or a control is
 * called.
 */
#include "Classes/core/QBTModelBinder.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

using platform::Ref;
using platform::Value;

const platform::ClassInfo& QBTModelBinder::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTModelBinder>("QBTModelBinder", Object::staticClassInfo())
                                 .property(kModel, &QBTModelBinder::model, &QBTModelBinder::setModel);
    return info;
}

QBTModelBinder::QBTModelBinder(Ref<Object> model) : m_model(std::move(model)) {}

QBTModelBinder::~QBTModelBinder()
{
    unbindObjects();
}

Ref<platform::Object> QBTModelBinder::model() const
{
    const std::lock_guard guard(m_lock);
    return m_model;
}

void QBTModelBinder::setModel(Ref<Object> model)
{
    // Declared before the guard, so it is destroyed after it: whatever the notice does at its end
    // runs with the lock already released.
    const platform::ChangeNotice notice(*this, kModel);
    const std::lock_guard guard(m_lock);
    m_model = std::move(model);
}

void QBTModelBinder::onMainThread(std::function<void()> work)
{
    if (platform::isMainThread()) work();
    else platform::mainQueue().async(std::move(work));
}

// Without a model or a control this only logs and binds nothing. The binding refers to its control
// weakly, so binding does not keep the control alive.
void QBTModelBinder::bindObject(Object* control, const std::string& key, const std::string& modelKeyPath,
                                Ref<platform::ValueTransformer> valueTransformer)
{
    auto model = this->model();
    if (!model) {
        platform::log("Error: no model set for %@", description());
        return;
    }
    if (!control) {
        platform::log("Warning: binding nil control to \"%@\"", modelKeyPath);
        return;
    }
    auto info = platform::make<QBTModelBindingInfo>(*control, key, modelKeyPath, std::move(valueTransformer));
    {
        // Listed before the observation exists, because the queued block below looks for the entry
        // to learn whether the binding still stands.
        const std::lock_guard guard(m_lock);
        m_bindings.push_back(info);
    }
    if (platform::isMainThread()) {
        // On the main thread nothing can change the model between the first value and the
        // observation.
        const Value current = model->valueForKeyPath(info->modelPath());
        info->modelDidChangeValue(current.isNoneOrNull() ? Value() : current);
        model->addObserver(*info, info->modelPath(), platform::Observe::newValue, nullptr);
        return;
    }
    // Off the main thread the control gets its first value now, and the observation, added on
    // the main thread, sends the value of that moment again, so no change in between is lost.
    const Value current = model->valueForKeyPath(info->modelPath());
    info->modelDidChangeValue(current.isNoneOrNull() ? Value() : current);
    // The block owns the model and the binding but holds the binder weakly, so a binder destroyed
    // in the meantime adds no observation.
    platform::mainQueue().async([model, info, binder = platform::Weak<QBTModelBinder>(this)] {
        const auto strong = binder.lock();
        if (!strong) return;
        {
            const std::lock_guard guard(strong->m_lock);
            // Unbound before this ran: nothing to observe.
            if (std::find(strong->m_bindings.begin(), strong->m_bindings.end(), info) == strong->m_bindings.end()) return;
        }
        model->addObserver(*info, info->modelPath(), platform::Observe::newValue | platform::Observe::initial, nullptr);
    });
}

// The block captures the model and the binding, not the binder, so a removal queued from the
// destructor can still run after the binder is gone.
void QBTModelBinder::stopObserving(const Ref<QBTModelBindingInfo>& info)
{
    auto model = this->model();
    if (!model) return;
    onMainThread([model, info] { model->removeObserver(*info, info->modelPath(), nullptr); });
}

// With one key bound to path "a" and then "b", the first call removes "a", the second "b", and a
// third only logs.
void QBTModelBinder::unbindObject(Object& control, const std::string& key)
{
    Ref<QBTModelBindingInfo> found;
    {
        const std::lock_guard guard(m_lock);
        auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                               [&](const auto& info) { return info->isBoundTo(control) && info->controlKey() == key; });
        if (it != m_bindings.end()) {
            found = *it;
            m_bindings.erase(it);
        }
    }
    if (!found) {
        platform::log("Warning: cannot unbind unregistered key \"%@\" of <%@ %p>", key, control.className(),
                      static_cast<const void*>(&control));
        return;
    }
    stopObserving(found);
}

void QBTModelBinder::unbindObjects()
{
    std::vector<Ref<QBTModelBindingInfo>> bindings;
    {
        const std::lock_guard guard(m_lock);
        // The swap empties the list in one step, so a second call finds nothing to remove.
        bindings.swap(m_bindings);
    }
    for (const auto& info : bindings) stopObserving(info);
}

// Returns a copy, which the caller can walk without the lock while others bind or unbind.
std::vector<Ref<QBTModelBindingInfo>> QBTModelBinder::bindings() const
{
    const std::lock_guard guard(m_lock);
    return m_bindings;
}

QB_REGISTER_CLASS(QBTModelBinder);
