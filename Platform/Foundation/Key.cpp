/*
 * Stores each distinct spelling once in a process-wide set and gives keys a pointer to it.
 */
#include "Platform/Foundation/Key.h"

#include <mutex>
#include <unordered_set>

namespace platform {
namespace {

struct InternTable {
    std::mutex lock;
    std::unordered_set<std::string> names;
};

InternTable& internTable()
{
    static auto* table = new InternTable;  // never destroyed: keys outlive static destruction
    return *table;
}

// `emplace` returns the existing string for a known name; set elements keep their address when the
// table grows.
const std::string* intern(std::string_view name)
{
    InternTable& table = internTable();
    std::lock_guard guard(table.lock);
    return &*table.names.emplace(name).first;
}

}  // namespace

Key::Key() noexcept : _name(intern({})) {}

Key::Key(std::string_view name) : _name(intern(name)) {}

}  // namespace platform
