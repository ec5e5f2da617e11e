#pragma once

#include "engine/ui/TableViewCell.h"

namespace KELDA {

// One cell of the palette table: a table-view cell (an index, -1 while it shows none) that the
// palette's table places, slides and recycles.
class pbTableViewCell : public engine::extension::TableViewCell {
public:
    static pbTableViewCell* create();

    // The number of the cell's regions in the picture, and its 1-based place on the palette.
    int getCellRealId() const { return _fileNumber; }
    int getCellIdx() const { return _paletteIndex; }

protected:
    pbTableViewCell() = default;
    ~pbTableViewCell() override = default;

    int _fileNumber = 0;
    int _paletteIndex = 0;
};

}  // namespace KELDA
