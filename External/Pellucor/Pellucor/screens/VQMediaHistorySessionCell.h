#pragma once
#include "Pellucor/look/VQMediaThemeableTableViewCell.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Button.h"

#include <functional>

/// A row of the sessions list: the session's name, kept current while the session is renamed,
/// and in edit mode a Delete button at its right end. Main thread.
class VQMediaHistorySessionCell : public VQMediaThemeableTableViewCell {
    QB_OBJECT(VQMediaHistorySessionCell)
public:
    static inline const std::string kReuseIdentifier = "VQMediaTableViewCell";
    static constexpr double kDeleteButtonWidth = 72.0;

    VQMediaHistorySessionCell();

    const platform::Ref<platform::Object>& session() const noexcept { return _session; }
    /// Shows `session` (a VQMediaHistorySession object) and follows its name.
    void setSession(platform::Ref<platform::Object> session);
    std::int64_t row() const noexcept { return _row; }
    void setRow(std::int64_t row) noexcept { _row = row; }

    const platform::Ref<platform::Button>& deleteButton() const noexcept { return _delete; }
    void setShowsDeleteButton(bool shows);
    /// Takes the current look's text colour and ground; a chosen row's name stays dark on its
    /// grey.
    void applyLook();
    void setSelected(bool selected, bool animated = false) override;
    void setDeleteAction(std::function<void(VQMediaHistorySessionCell&)> action) { _deleteAction = std::move(action); }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void showName();

    platform::Ref<platform::Object> _session;
    platform::Observation _nameObservation;
    std::int64_t _row = -1;
    platform::Ref<platform::Button> _delete;
    std::function<void(VQMediaHistorySessionCell&)> _deleteAction;
};
