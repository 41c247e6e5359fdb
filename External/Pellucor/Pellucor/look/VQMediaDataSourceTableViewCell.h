#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/TableViewCell.h"

/// A list cell that shows one entry of a list data source (a music-library item, a collection
/// or a playlist) and knows its row. Main thread.
class VQMediaDataSourceTableViewCell {
public:
    virtual ~VQMediaDataSourceTableViewCell() = default;
    virtual void setEntity(platform::Ref<platform::Object> entity) = 0;
    virtual void setIndexPath(const platform::IndexPath& indexPath) = 0;
    /// A new cell configured as this one, for a list that has no cell to reuse; none where the
    /// cell cannot be copied.
    virtual platform::Ref<platform::TableViewCell> copyCell() const { return nullptr; }
};
