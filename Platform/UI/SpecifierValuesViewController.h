#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/SettingsReader.h"
#include "Platform/UI/SettingsStore.h"
#include "Platform/UI/TableViewController.h"

namespace platform {

/// The list of choices of one multi-value setting: a row per choice, titled from the page's
/// texts, the current value's row checked; a choice is stored through the settings store and
/// the screen goes back. Main thread.
class PLATFORM_API SpecifierValuesViewController : public TableViewController {
    QB_OBJECT(SpecifierValuesViewController)
public:
    static inline const std::string kCellIdentifier = "SpecifierValueCell";

    SpecifierValuesViewController(Ref<SettingsSpecifier> entry, Ref<SettingsReader> reader, SettingsStore& store);

    const Ref<SettingsSpecifier>& specifier() const noexcept { return _entry; }

    std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) override;
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

private:
    Ref<SettingsSpecifier> _entry;
    Ref<SettingsReader> _reader;
    SettingsStore* _store;
};

}  // namespace platform
