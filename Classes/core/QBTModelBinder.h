#pragma once
#include "Classes/core/QBTModelBindingInfo.h"
#include "Platform/Foundation/Object.h"

#include <mutex>
#include <string>
#include <vector>

/// Binds properties of controls (views, layers, any object answering key-value coding) to
/// model key paths, one way, model to control; the first value is pushed when the binding is
/// made. Made at launch with the shared model and registered as its class's shared instance;
/// lives for the process. Bindings may be made from any thread (the list is locked); their
/// observations are added and removed on the main thread, at once when called there.
class QBTModelBinder : public platform::Object {
    QB_OBJECT(QBTModelBinder)
public:
    static inline const platform::Key kModel{"model"};

    QBTModelBinder() = default;
    explicit QBTModelBinder(platform::Ref<platform::Object> model);
    ~QBTModelBinder() override;

    platform::Ref<platform::Object> model() const;
    void setModel(platform::Ref<platform::Object> model);

    /// Binds `key` of `control` to `modelKeyPath`; the same key may be bound twice and then
    /// receives both. Pushes the current value at once.
    void bindObject(platform::Object* control, const std::string& key, const std::string& modelKeyPath,
                    platform::Ref<platform::ValueTransformer> valueTransformer = nullptr);
    /// Removes the first binding of `key` of `control`; logs when there is none.
    void unbindObject(platform::Object& control, const std::string& key);
    /// Removes every binding.
    void unbindObjects();
    /// The bindings, in the order they were made. Any thread.
    std::vector<platform::Ref<QBTModelBindingInfo>> bindings() const;

private:
    void onMainThread(std::function<void()> work);
    void stopObserving(const platform::Ref<QBTModelBindingInfo>& info);

    mutable std::recursive_mutex m_lock;
    platform::Ref<platform::Object> m_model;
    std::vector<platform::Ref<QBTModelBindingInfo>> m_bindings;
};
