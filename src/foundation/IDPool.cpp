/*
 * Hands out IDs from a sorted active list, by stepping to the neighbour, by random draw or by
 * reading back a choice saved earlier. The list setters sort and then check the lists, and the
 * lookups depend on that order. The saved choice goes through the settings store under the pool's
 * key, while the advance counters live only in the object.
 */
#include "foundation/IDPool.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"

namespace kolv {
namespace jar {

IDPool::IDPool(std::string storageKey, int unsetMarker)
    : _storageKey(std::move(storageKey)), _unsetMarker(unsetMarker) {}

void IDPool::resetActiveIDs(std::vector<int>&& ids) {
    _activeIDs = std::move(ids);
    // Sorting is required: getNextActiveID takes the neighbouring element as the next ID, and
    // getNextActiveIDLimitedToMax takes the last one as the largest.
    std::sort(_activeIDs.begin(), _activeIDs.end());
    checkLegality();
}

void IDPool::resetDeprecatedIDs(std::vector<int>&& ids) {
    _deprecatedIDs = std::move(ids);
    std::sort(_deprecatedIDs.begin(), _deprecatedIDs.end());
    checkLegality();
}

// Both lists are replaced before the single check, so the new active IDs are not compared with the
// old deprecated ones.
void IDPool::set_active8deprecated_IDs(std::vector<int> active, std::vector<int> deprecated) {
    _activeIDs = std::move(active);
    std::sort(_activeIDs.begin(), _activeIDs.end());
    _deprecatedIDs = std::move(deprecated);
    std::sort(_deprecatedIDs.begin(), _deprecatedIDs.end());
    checkLegality();
}

void IDPool::checkLegality() const {
    std::set<int> active(_activeIDs.begin(), _activeIDs.end());
    if (active.size() != _activeIDs.size()) printf("activeGroups中有重复值");
    std::set<int> deprecated(_deprecatedIDs.begin(), _deprecatedIDs.end());
    if (deprecated.size() != _deprecatedIDs.size()) printf("deprecatedGroups中有重复值");
    // An ID on both lists makes the union smaller than the two sizes added: {1, 2} and {2, 3} give
    // 3 against 4.
    std::set<int> all(active);
    all.insert(_deprecatedIDs.begin(), _deprecatedIDs.end());
    if (all.size() != _activeIDs.size() + _deprecatedIDs.size() && all.size() != _deprecatedIDs.size())
        printf("activeGroups集合与deprecatedGroups集合交叉");
    fflush(stdout);
}

int IDPool::getNextActiveID(int groupId) const {
    auto it = std::find(_activeIDs.begin(), _activeIDs.end(), groupId);
    if (it == _activeIDs.end()) {
        printf("\n 未找到当前GroupID:%d\n", groupId);
        fflush(stdout);
        return -1;
    }
    ++it;
    // With {3, 5, 9}, 3 leads to 5 and 9 leads back to 3.
    return it == _activeIDs.end() ? _activeIDs.front() : *it;
}

int IDPool::getNextActiveIDLimitedToMax(int groupId) const {
    int next = getNextActiveID(groupId);
    // With {3, 5, 9}, 5 stays 5 because its successor is the largest, while 9 still wraps to 3.
    if (!_activeIDs.empty() && next == _activeIDs.back()) return groupId;
    return next;
}

int IDPool::getNextActiveIDByThreshold8Limit(int groupId, int counterKey, int threshold, int limitId) {
    int next = getNextActiveIDLimitedToMax(groupId);
    auto it = _advanceCounters.find(counterKey);
    // A key without a counter starts at 0. With a threshold of 2, two calls return the next ID and
    // the third returns limitId. A call counts even if the ID did not change, and no method resets
    // the counters.
    int count = it == _advanceCounters.end() ? 0 : it->second;
    if (count >= threshold) return limitId;
    _advanceCounters[counterKey] = count + 1;
    return next;
}

int IDPool::getOneActiveID() const {
    // The empty case must leave first, since size() - 1 would wrap round to a huge upper bound.
    if (_activeIDs.empty()) return -1;
    if (_activeIDs.size() == 1) return _activeIDs.front();
    std::uniform_int_distribution<size_t> pick(0, _activeIDs.size() - 1);
    return _activeIDs[pick(engine::getRandomEngine())];
}

int IDPool::getOneActiveIDByCheckDeprecated(int id) const {
    if (std::find(_deprecatedIDs.begin(), _deprecatedIDs.end(), id) != _deprecatedIDs.end())
        return getOneActiveID();
    return id;
}

int IDPool::getOneAcitveIDFromUserDefault(const std::function<void()>& onNew, bool* isNew) {
    auto* store = engine::UserDefault::getInstance();
    int stored = store->getIntegerForKey(_storageKey, _unsetMarker);
    // The marker doubles as "nothing stored", so it must be a number that no ID uses.
    if (stored == _unsetMarker) {
        int id = getOneActiveIDByCheckDeprecated(getOneActiveID());
        store->setIntegerForKey(_storageKey, id);
        if (isNew) *isNew = true;
        // The callback runs last, after the ID has been passed to the store and isNew has been
        // set.
        if (onNew) onNew();
        return id;
    }
    if (isNew) *isNew = false;
    return stored;
}

}  // namespace jar
}  // namespace kolv
