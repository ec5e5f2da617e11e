#pragma once

#include <sys/types.h>

#include "engine/2d/Node.h"

namespace engine::extension {

// One cell of a TableView: a node that knows the index it shows (-1 while it shows none).
class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    static TableViewCell* create();

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Back to the invalid index.
    virtual void reset() { _idx = INVALID_INDEX; }

protected:
    TableViewCell() = default;
    ~TableViewCell() override = default;

    ssize_t _idx = INVALID_INDEX;
};

}  // namespace engine::extension
