/*
 * Ties key paths of a model to key paths of a handler through key-value observation. Making a
 * binding registers an observation whose context pointer leads straight to the handler path, so a
 * change callback needs no lookup: it takes the new value and writes it to that path. The bindings
 * own the paths those pointers refer to, so observations must end before bindings are freed, an
 * order that stopping and destruction both follow.
 */
#include "Classes/core/DJModelChangeDispatcher.h"

#include "Platform/Foundation/Assert.h"

using platform::Value;

// The two flags can be written by key, while the mapping is read-only because it is computed from
// the bindings on request.
const platform::ClassInfo& DJModelChangeDispatcher::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJModelChangeDispatcher>("DJModelChangeDispatcher", Object::staticClassInfo())
            .readOnly(kKeyPathMappingDictionary, &DJModelChangeDispatcher::keyPathMappingDictionary)
            .property(kUpdateImmediately, &DJModelChangeDispatcher::updateImmediately,
                      &DJModelChangeDispatcher::setUpdateImmediately)
            .property(kSuppressNilValues, &DJModelChangeDispatcher::suppressNilValues,
                      &DJModelChangeDispatcher::setSuppressNilValues);
    return info;
}

DJModelChangeDispatcher::DJModelChangeDispatcher(platform::Ref<platform::Object> model, platform::Object& handler,
                                                 std::size_t capacity, bool updateImmediatelyByDefault,
                                                 bool suppressNilValues)
    : m_model(std::move(model)),
      m_handler(&handler),
      m_updateImmediately(updateImmediatelyByDefault),
      m_suppressNilValues(suppressNilValues)
{
    m_bindings.reserve(capacity);
}

DJModelChangeDispatcher::~DJModelChangeDispatcher()
{
    // The model is shared and may outlive this object, so it must not be left with an observation
    // whose observer and context are gone.
    stopObserving();
}

void DJModelChangeDispatcher::bind(const std::string& handlerKeyPath, const std::string& modelKeyPath,
                                   const std::optional<std::string>& prefix, Push push)
{
    // A default-constructed dispatcher has no model, so binding on it stops at the check below.
    QB_ASSERT_MAIN_THREAD();
    if (!QB_VERIFY(m_model)) return;
    const std::string& front = prefix ? *prefix : std::string();
    // The binding is stored before observing because an initial push calls back during addObserver
    // and reads its context. Each one has its own allocation, so its address stays valid when the
    // vector grows, even past the reserved capacity.
    m_bindings.push_back(std::make_unique<Binding>(Binding{front + modelKeyPath, front + handlerKeyPath}));
    Binding& binding = *m_bindings.back();
    // The default flag is read at this moment, so changing it later affects new bindings but not
    // existing ones.
    const bool pushNow = push == Push::byDefault ? m_updateImmediately : push == Push::yes;
    using platform::Observe;
    m_model->addObserver(*this, binding.modelKeyPath, pushNow ? Observe::newValue | Observe::initial : Observe::newValue,
                         &binding.handlerKeyPath);
}

void DJModelChangeDispatcher::stopObserving()
{
    // The context is passed as well, so that two bindings of one model path to different handler
    // paths are told apart.
    if (m_model)
        for (const auto& binding : m_bindings) m_model->removeObserver(*this, binding->modelKeyPath, &binding->handlerKeyPath);
    // Emptying the list also makes a second call, such as the destructor's after an explicit stop,
    // do nothing.
    m_bindings.clear();
}

platform::ValueDictionary DJModelChangeDispatcher::keyPathMappingDictionary() const
{
    platform::ValueDictionary mapping;
    for (const auto& binding : m_bindings) {
        Value& entry = mapping[binding->modelKeyPath.string()];
        const Value handlerPath(binding->handlerKeyPath.string());
        // An entry grows with its bindings: one model path bound to a, b and c holds "a", then
        // ["a", "b"], then ["a", "b", "c"].
        if (entry.isNone()) entry = handlerPath;
        else if (entry.isString()) entry = Value(platform::ValueArray{entry, handlerPath});
        else {
            platform::ValueArray paths = entry.asArray();
            paths.push_back(handlerPath);
            entry = Value(std::move(paths));
        }
    }
    return mapping;
}

void DJModelChangeDispatcher::observeValueForKeyPath(const platform::KeyPath&, platform::Object*,
                                                     const platform::Change& change, void* context)
{
    if (!context) return;
    // None and null count alike as no value: they are dropped when suppressed, and otherwise reach
    // the handler as an empty Value.
    const bool noValue = change.newValue.isNoneOrNull();
    if (noValue && m_suppressNilValues) return;
    // The strong reference keeps the handler alive during the write; if it is already gone, the
    // change is dropped.
    auto handler = m_handler.lock();
    if (!handler) return;
    handler->setValueForKeyPath(noValue ? Value() : change.newValue, *static_cast<const platform::KeyPath*>(context));
}

QB_REGISTER_CLASS(DJModelChangeDispatcher);
