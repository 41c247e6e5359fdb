#include "Classes/midi/QBMidiTurntable.h"

#include "Classes/decks/DJScratchableTurntable.h"
#include "Classes/decks/QBScratchingSecondOrderController.h"
#include "Classes/decks/Turntable.h"
#include "Platform/Foundation/Log.h"

#include <string>

namespace {

constexpr const char* kDefaultControllerClass = "QBScratchingSecondOrderController";

}  // namespace

const platform::ClassInfo& QBMidiTurntable::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiTurntable>("QBMidiTurntable", platform::Object::staticClassInfo())
                                 .property(kScratchingController, platform::ValueKind::object, [](platform::Object& o) {
                                     auto& node = static_cast<QBMidiTurntable&>(o);
                                     return platform::Value(platform::Ref<platform::Object>(&node.scratchingController()));
                                 });
    return info;
}

QBMidiTurntable::QBMidiTurntable(Turntable& turntable, platform::ValueDictionary userInfo)
    : m_turntable(&turntable), m_userInfo(std::move(userInfo))
{
}

QBMidiTurntable::~QBMidiTurntable() = default;

QBScratchingController& QBMidiTurntable::scratchingController()
{
    if (!m_scratchingController) {
        const auto named = m_userInfo.find("scratchingControllerClass");
        // The class comes from data: only the one controller class may be named.
        if (named != m_userInfo.end() && named->second.toString() != kDefaultControllerClass)
            platform::log("Warning: unknown scratching controller class %@; using %@", named->second.toString(),
                          std::string(kDefaultControllerClass));
        auto adapter = platform::make<DJScratchableTurntable>(*m_turntable);
        m_scratchingController = platform::make<QBScratchingSecondOrderController>(std::move(adapter), m_userInfo);
    }
    return *m_scratchingController;
}
