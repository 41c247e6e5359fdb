#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Forwards model changes to a handler by key path: each observed model key path maps to one
/// or more handler key paths, and every change is written there at once, on the thread that
/// made it. Owned by the object that makes it (the audio controller, whose dispatchers' handler
/// is itself, so the handler is not retained). Bound and stopped on the main thread.
class DJModelChangeDispatcher : public platform::Object {
    QB_OBJECT(DJModelChangeDispatcher)
public:
    static inline const platform::Key kKeyPathMappingDictionary{"keyPathMappingDictionary"};
    static inline const platform::Key kUpdateImmediately{"updateImmediately"};
    static inline const platform::Key kSuppressNilValues{"suppressNilValues"};

    /// Whether a binding pushes the current value when it is made.
    enum class Push : std::uint8_t { byDefault, yes, no };

    DJModelChangeDispatcher() = default;
    /// `capacity` is a hint for the number of bindings.
    DJModelChangeDispatcher(platform::Ref<platform::Object> model, platform::Object& handler, std::size_t capacity,
                            bool updateImmediatelyByDefault, bool suppressNilValues = true);
    ~DJModelChangeDispatcher() override;

    /// Maps `modelKeyPath` (with `prefix` put in front of both paths) to `handlerKeyPath` and
    /// observes it; with a push the handler gets the current value before this returns.
    void bind(const std::string& handlerKeyPath, const std::string& modelKeyPath,
              const std::optional<std::string>& prefix = std::nullopt, Push push = Push::byDefault);
    /// Ends every observation and drops the mapping.
    void stopObserving();

    /// Model key path → handler key path, or an array of them when bound more than once.
    platform::ValueDictionary keyPathMappingDictionary() const;
    platform::Ref<platform::Object> model() const { return m_model; }
    platform::Ref<platform::Object> handler() const { return m_handler.lock(); }
    bool updateImmediately() const { return m_updateImmediately; }
    void setUpdateImmediately(bool push) { m_updateImmediately = push; }
    bool suppressNilValues() const { return m_suppressNilValues; }
    void setSuppressNilValues(bool suppress) { m_suppressNilValues = suppress; }

    void observeValueForKeyPath(const platform::KeyPath& path, platform::Object* object, const platform::Change& change,
                                void* context) override;

private:
    struct Binding {
        platform::KeyPath modelKeyPath;
        platform::KeyPath handlerKeyPath;  // its address is the observation's context
    };

    platform::Ref<platform::Object> m_model;
    platform::Weak<platform::Object> m_handler;
    bool m_updateImmediately = false;
    bool m_suppressNilValues = true;
    std::vector<std::unique_ptr<Binding>> m_bindings;
};
