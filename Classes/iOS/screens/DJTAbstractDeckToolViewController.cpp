/*
 * Settles which deck, view mode and interface file a controller works with, and keeps a record of
 * the control bindings it makes so that they can be taken back. The interface file name is fixed
 * at initialisation, before the view loads. Loading the view then calls the virtual bindControls,
 * where a subclass can call bindMidiModel and bindModel. Both append to m_bindings, and
 * undoBindings walks and empties that list, from unbindControls or from the destructor.
 */
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/core/QBTModelBinding.h"
#include "Classes/midi/QBMidiModelMetadata.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTAbstractDeckToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAbstractDeckToolViewController>(
        "DJTAbstractDeckToolViewController", platform::ViewController::staticClassInfo());
    return info;
}

DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController(std::int32_t turntableNumber, std::int32_t viewMode, std::string nibName)
{
    initWithTurntableNumber(turntableNumber, viewMode, std::move(nibName));
}

DJTAbstractDeckToolViewController::~DJTAbstractDeckToolViewController()
{
    // Calls the private helper and not the virtual unbindControls: by now the subclass part is
    // gone, so an override there would no longer run.
    undoBindings();
}

void DJTAbstractDeckToolViewController::initWithTurntableNumber(std::int32_t turntableNumber, std::int32_t viewMode, std::string nibName)
{
    m_turntableNumber = turntableNumber;
    m_viewMode = viewMode;
    m_nibName = nibNameForViewMode(nibName.empty() ? className() : nibName, viewMode);
}

std::string_view DJTAbstractDeckToolViewController::nameSuffixForViewMode(std::int32_t viewMode)
{
    switch (viewMode) {
    case 1: return "-waveform";
    case 2: return "-portrait";
    case 3: return "-portrait-waveform";
    case 4: return "-portraitmidi";
    default: return "";
    }
}

std::string DJTAbstractDeckToolViewController::nibNameForViewMode(const std::string& baseName, std::int32_t viewMode)
{
    // With base name "Deck" and mode 3 the candidate is "Deck-portrait-waveform"; if the main
    // bundle has no such file, "Deck" is used. Mode 0 adds no suffix, so both outcomes are the
    // same name.
    const std::string candidate = baseName + std::string(nameSuffixForViewMode(viewMode));
    return platform::InterfaceLoader::pathFor(candidate, platform::Bundle::main()) ? candidate : baseName;
}

double DJTAbstractDeckToolViewController::toolbarHeight() const noexcept
{
    return m_viewMode == 2 ? 46.0 : m_viewMode == 3 ? 51.0 : 45.0;
}

void DJTAbstractDeckToolViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    bindControls();
}

void DJTAbstractDeckToolViewController::viewDidDisappear(bool animated)
{
    platform::ViewController::viewDidDisappear(animated);
    // A GL view that has left the screen finishes what it was drawing.
    displayLinkFlush();
}

void DJTAbstractDeckToolViewController::unbindControls()
{
    undoBindings();
}

void DJTAbstractDeckToolViewController::undoBindings()
{
    for (const Binding& binding : m_bindings) {
        // The list holds weak references, so a control that has already gone is skipped and needs
        // no unbinding.
        const auto control = binding.control.lock();
        if (!control) continue;
        if (binding.midiModel) QBMidiModelBinding::unbindFromMidiModelWithKey(*control, binding.controlKey);
        else QBTModelBinding::unbindFromModelWithKey(*control, *binding.controlKey);
    }
    // Emptying the list makes a second call harmless, as when unbindControls is followed by the
    // destructor.
    m_bindings.clear();
}

std::string DJTAbstractDeckToolViewController::keyPath(std::string_view key) const
{
    return "turntable" + std::to_string(m_turntableNumber) + "." + std::string(key);
}

void DJTAbstractDeckToolViewController::bindMidiModel(platform::Object& control, const std::optional<std::string>& controlKey,
                                                      std::string_view key, bool blend, const platform::ValueDictionary& options)
{
    const std::string path = keyPath(key);
    platform::ValueDictionary bindingOptions = options;
    // A control without a key has no property to show a value in, and a caller that passes its own
    // "modelKeyPath" keeps it, along with its own choice about flipping.
    if (controlKey && !bindingOptions.contains("modelKeyPath"))
        if (const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(path)) {
            const std::string shown = blend ? metadata->modelValueKeyPath() : metadata->modelStateKeyPath();
            if (!shown.empty()) {
                // Path and flip flag are set together from the same metadata, because the value
                // and the on/off state can differ in direction.
                bindingOptions["modelKeyPath"] = platform::Value(shown);
                bindingOptions["modelIsFlipped"] = platform::Value(blend ? metadata->modelValueIsFlipped() : metadata->modelStateIsFlipped());
            }
        }
    QBMidiModelBinding::bindKey(control, controlKey, path, blend, bindingOptions);
    // The record must carry the same control key that was bound, since unbinding looks the binding
    // up by it.
    m_bindings.push_back({platform::Weak<platform::Object>(&control), controlKey, true});
}

void DJTAbstractDeckToolViewController::bindModel(platform::Object& control, const std::string& controlKey, const std::string& modelKeyPath,
                                                  platform::Ref<platform::ValueTransformer> transformer)
{
    QBTModelBinding::bindKey(control, controlKey, modelKeyPath, std::move(transformer));
    m_bindings.push_back({platform::Weak<platform::Object>(&control), controlKey, false});
}
