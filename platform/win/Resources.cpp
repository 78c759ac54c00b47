#include "platform/win/Resources.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace win {
namespace {

struct Tables {
    std::mutex mutex;
    std::vector<std::pair<const ResourceEntry*, std::size_t>> list;
};

Tables& tables() {
    static Tables* instance = new Tables;  // lives through every static destructor
    return *instance;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// The first entry that fits wins, in order of registration and then of the table. The result is a
// view into the table's own bytes, not a copy, so it must not be used after the binary that holds
// them is unloaded.
template <typename Match>
std::optional<ResourceBytes> find(std::string_view type, Match match) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    for (const auto& [entries, count] : t.list)
        for (std::size_t i = 0; i < count; ++i) {
            const ResourceEntry& e = entries[i];
            if (equalsNoCase(e.type, type) && match(e)) return ResourceBytes(e.data, e.size);
        }
    return std::nullopt;
}

}  // namespace

std::optional<ResourceBytes> findResource(std::string_view type, std::string_view name) {
    return find(type, [name](const ResourceEntry& e) {
        return e.name != nullptr && equalsNoCase(e.name, name);
    });
}

std::optional<ResourceBytes> findResource(std::string_view type, int id) {
    // An entry that has a name is not found by its id, even if the number matches.
    return find(type, [id](const ResourceEntry& e) { return e.name == nullptr && e.id == id; });
}

ResourceRegistration::ResourceRegistration(const ResourceEntry* entries, std::size_t count)
    : entries_(entries), count_(count) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    t.list.emplace_back(entries_, count_);
}

ResourceRegistration::~ResourceRegistration() {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    // Both pointer and count must match, and one entry is removed per registration, so a table
    // registered twice stays listed until both are gone.
    auto it = std::find(t.list.begin(), t.list.end(), std::make_pair(entries_, count_));
    if (it != t.list.end()) t.list.erase(it);
}

}  // namespace win
