// A bounded cache of masters: a ten-print card reuses each finger's master for
// its slap, its rolled print and every preview frame.
#include <list>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/fingerprints/Fingerprints.h"

namespace qorv::fp {
namespace {

constexpr size_t kCapacity = 40;  // four people's ten fingers

using Key = std::tuple<uint64_t, int, int>;

struct Cache {
    std::mutex mutex;
    std::map<Key, std::shared_ptr<const MasterPrint>> entries;
    std::list<Key> order;  // most recently used first
};

Cache& cache() {
    static Cache c;
    return c;
}

void touch(Cache& c, const Key& key) {
    c.order.remove(key);
    c.order.push_front(key);
}

}  // namespace

std::shared_ptr<const MasterPrint> cachedMaster(uint64_t personSeed, int finger, int ppi) {
    const Key key{personSeed, finger, ppi};
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.entries.find(key); it != c.entries.end()) {
            touch(c, key);
            return it->second;
        }
    }
    // Grown outside the lock so other fingers are not held up; a master grown
    // twice by two threads is the same master, so either copy may win.
    auto master = std::make_shared<const MasterPrint>(makeMaster(personSeed, finger, ppi));
    std::lock_guard lock(c.mutex);
    auto [it, inserted] = c.entries.emplace(key, master);
    touch(c, key);
    while (c.order.size() > kCapacity) {
        c.entries.erase(c.order.back());
        c.order.pop_back();
    }
    return it->second;
}

void clearMasterCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
    c.order.clear();
}

}  // namespace qorv::fp
