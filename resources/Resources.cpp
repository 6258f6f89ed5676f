/*
 * Keeps one process-wide table from path to embedded bytes, which Registrar objects fill and find
 * and list read. The table holds views, not copies, so the registered data must outlive every
 * lookup.
 */
#include "resources/Resources.h"

#include <algorithm>
#include <map>

namespace qorv::res {
namespace {

// Function-local so that registrars in other translation units can run in any order.
std::map<std::string, Bytes, std::less<>>& registry() {
    static std::map<std::string, Bytes, std::less<>> files;
    return files;
}

}  // namespace

Registrar::Registrar(const char* path, const unsigned char* data, std::size_t size) {
    // Registering a path again replaces the earlier entry.
    registry()[path] = Bytes(reinterpret_cast<const std::uint8_t*>(data), size);
}

std::optional<Bytes> find(std::string_view path) {
    auto& files = registry();
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

// This is a plain prefix match: "forms" would also match "forms2/a", so the trailing slash
// matters.
std::vector<std::string> list(std::string_view folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : registry())
        if (name.compare(0, folder.size(), folder) == 0) names.push_back(name);
    return names;
}

}  // namespace qorv::res
