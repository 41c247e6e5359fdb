#pragma once
#include "Pellucor/look/VQMediaObjectCellDelegate.h"

#include "Platform/Foundation/Object.h"

#include <set>
#include <string>
#include <vector>

namespace qbtest {

/// A list screen as its library rows meet it: it keeps a queue of its own and writes down what
/// the rows told it ("load", "preview", "add", "remove"). Nothing is in the history or the
/// preview player.
class RowDelegateRecorder : public platform::Object, public VQMediaObjectCellDelegate {
public:
    std::set<const platform::Object*> queued;
    std::vector<std::string> told;

    void mediaObjectCellLoadMediaObject(platform::View&, const platform::Ref<platform::Object>&) override { told.push_back("load"); }
    void mediaObjectCellPreviewMediaObject(platform::View&, const platform::Ref<platform::Object>&) override { told.push_back("preview"); }
    void mediaObjectCellAddMediaObjectToQueue(platform::View&, const platform::Ref<platform::Object>& object) override
    {
        told.push_back("add");
        queued.insert(object.get());
    }
    void mediaObjectCellRemoveMediaObjectFromQueue(platform::View&, const platform::Ref<platform::Object>& object) override
    {
        told.push_back("remove");
        queued.erase(object.get());
    }
    bool mediaObjectCellIsMediaObjectInQueue(platform::View&, const platform::Ref<platform::Object>& object) override
    {
        return queued.contains(object.get());
    }
    bool mediaObjectCellIsMediaObjectInHistory(platform::View&, const platform::Ref<platform::Object>&) override { return false; }
    bool mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const platform::Ref<platform::Object>&) override { return false; }
};

}  // namespace qbtest
