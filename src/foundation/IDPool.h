#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kolv {
namespace jar {

// A set of numeric IDs to hand out: active IDs in ascending order, withdrawn (deprecated) IDs,
// per-key advance counters and one choice per device kept in the settings store.
class IDPool {
public:
    // `unsetMarker` is what the store's integer getter gives when nothing is stored.
    IDPool(std::string storageKey, int unsetMarker);

    void resetActiveIDs(std::vector<int>&& ids);
    void resetDeprecatedIDs(std::vector<int>&& ids);
    void set_active8deprecated_IDs(std::vector<int> active, std::vector<int> deprecated);
    // Prints what is wrong with the lists to the standard output; changes nothing.
    void checkLegality() const;

    // The active ID after `groupId`, wrapping around; -1 when `groupId` is not active.
    int getNextActiveID(int groupId) const;
    // As getNextActiveID, but `groupId` itself instead of the largest active ID.
    int getNextActiveIDLimitedToMax(int groupId) const;
    // Advances at most `threshold` times per counter key, then gives `limitId`.
    int getNextActiveIDByThreshold8Limit(int groupId, int counterKey, int threshold, int limitId);
    // A random active ID; -1 when there is none.
    int getOneActiveID() const;
    // A random active ID in place of a deprecated `id`; otherwise `id`.
    int getOneActiveIDByCheckDeprecated(int id) const;
    // The device's stored ID, drawing and storing one the first time.
    int getOneAcitveIDFromUserDefault(const std::function<void()>& onNew, bool* isNew);

private:
    std::vector<int> _activeIDs;
    std::vector<int> _deprecatedIDs;
    std::unordered_map<int, int> _advanceCounters;
    std::string _storageKey;
    int _unsetMarker;
};

}  // namespace jar
}  // namespace kolv
