#pragma once

#include <functional>
#include <vector>

// One timed callback of a QSchedule: fires after `interval` seconds, `repeatCount` times (a
// negative count without end), and can be re-armed from inside its own callback.
struct MCallBack {
    using Callback = std::function<void(MCallBack*)>;

    // A new record (owned by the caller until a schedule takes it with autoDelete set).
    static MCallBack* create(const Callback& callback, float interval);

    // Advances the record by `dt`; `done` tells that it has ended. Fires at most once per call,
    // and the call after a firing only re-arms the record (the overshoot carries over).
    void update(float dt, bool& done);
    // fireTime = interval.
    MCallBack* resetFireTime();
    // One more firing, one interval from now.
    MCallBack* resetOnceTime();

    int repeatCount = 1;
    float fireTime = 0.f;
    float interval = 0.f;
    int reserved = 0;
    bool autoDelete = false;
    Callback callback;
};

// Runs timed callbacks from one per-frame update, scheduled under "callBackMyUpdate" while the
// schedule has records. Records may add, remove or clear records from their callbacks.
class QSchedule {
public:
    static const char* const UPDATE_KEY;

    QSchedule() = default;
    ~QSchedule();
    QSchedule(const QSchedule&) = delete;
    QSchedule& operator=(const QSchedule&) = delete;

    // Appends the record unless it is listed already; the first record starts the update.
    void addCallBack(MCallBack* record);
    MCallBack* addCallBack(const MCallBack::Callback& callback, float interval, bool autoDelete,
                           int repeatCount);
    // Takes the record out of the list without destroying it.
    void removeCallBack(MCallBack* record);
    // Destroys every listed record and stops the update.
    void clearCallBack();

    void myUpdate(float dt);

    const std::vector<MCallBack*>& getCallBacks() const { return _records; }

private:
    void destroy(MCallBack* record);

    std::vector<MCallBack*> _records;
    // While myUpdate walks the list: the position of the record being stepped, and the records
    // destroyed meanwhile (freed once the walk is over, since one of them may be running).
    bool _walking = false;
    size_t _cursor = 0;
    std::vector<MCallBack*> _doomed;
};
