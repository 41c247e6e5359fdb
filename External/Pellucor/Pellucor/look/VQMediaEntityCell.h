#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/IndexPath.h"

/// A list cell that shows one entry of a list data source (a music-library item, a collection
/// or a playlist) and knows its row. Main thread.
class VQMediaEntityCell {
public:
    virtual ~VQMediaEntityCell() = default;
    virtual void setEntity(platform::Ref<platform::Object> entity) = 0;
    virtual void setIndexPath(const platform::IndexPath& indexPath) = 0;
};
