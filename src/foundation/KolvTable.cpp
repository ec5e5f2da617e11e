/*
 * Expands repeated groups of cell descriptions into one flat list and answers questions about it:
 * sizes, offsets, and the mapping between a running item number and its cell. The queries read the
 * expanded list, so expandConfig has to run before them. Most of the mappings walk the cells from
 * the front, subtracting item counts from a running remainder until it settles the answer.
 */
#include "foundation/KolvTable.h"

#include <cstdlib>

namespace kolv {
namespace table {

// The upper bound is inclusive, so callers pass CellCount() - 1; an empty list gives -1 and f is
// not called.
void model::singleCycle(int last, const std::function<bool(int)>& f) {
    for (int i = 0; i <= last; ++i) {
        if (!f(i)) return;
    }
}

// With a period of 2, the pairs are (0,0), (1,1), (2,2), (0,3) and so on. Only f can end the loop.
void model::mutiCycle(int period, const std::function<bool(int, int)>& f) {
    int a = 0;
    int b = 0;
    while (f(a, b)) {
        a = (a == period) ? 0 : a + 1;
        ++b;
    }
}

// Adds to whatever the list already holds, so a second call appends the groups again. The limit is
// checked after a whole group is inserted, and the surplus is cut off: a group of 2 repeated 3
// times with a limit of 5 reaches 6 and is trimmed to 5. A limit of zero or less counts as 0.
void model::expandConfig() {
    const size_t maxCells = maxCellCount > 0 ? static_cast<size_t>(maxCellCount) : 0;
    for (const auto& group : cellGroups) {
        int repeat = std::abs(group.second);
        for (int r = 0; r < repeat; ++r) {
            cells.insert(cells.end(), group.first.begin(), group.first.end());
            if (cells.size() >= maxCells) {
                cells.resize(maxCells);
                return;
            }
        }
    }
}

int model::CellCount() const {
    return static_cast<int>(cells.size());
}

int model::FrameCount() const {
    int total = 0;
    for (const auto& c : cells) total += c.count;
    return total;
}

bool model::checkCellExist(int cell) const {
    return cell < CellCount();
}

bool model::checkFrameExist(int frame) const {
    return frame < FrameCount();
}

// Sums the cells along the table's direction and takes the other side from the first cell: widths
// 100 and 80 in a row give 180, with the first cell's height.
engine::Size model::TableSize() const {
    if (cells.empty()) return engine::Size();
    engine::Size size = cells.front().size;
    float sum = 0.f;
    for (const auto& c : cells) sum += direction == 0 ? c.size.width : c.size.height;
    if (direction == 0)
        size.width = sum;
    else
        size.height = sum;
    return size;
}

void model::getCellWidth(int cell, float& width) const {
    width = 0.f;
    if (validCell(cell)) width = cells[cell].size.width;
}

std::string model::getCellCCB(int cell) const {
    return validCell(cell) ? cells[cell].ccb : std::string();
}

// For an invalid cell the count becomes 0 while the type keeps the caller's value.
void model::get_type_and_count_by_cellIdx(int cell, int& count, std::string& type) const {
    count = 0;
    if (!validCell(cell)) return;
    count = cells[cell].count;
    type = cells[cell].type;
}

void model::getCellIndexByFrameGlobalIndex(int frame, int& cell) const {
    cell = 0;
    singleCycle(CellCount() - 1, [&](int i) {
        frame -= cells[i].count;
        ++cell;
        return frame >= 0;
    });
}

// With counts 3, 2 and 4, cell 2 starts at item 5. A cell not in the list gives the total.
void model::getGlobalIndexForFirstFrameInCell(int cell, int& frame) const {
    frame = 0;
    singleCycle(CellCount() - 1, [&](int i) {
        if (i == cell) return false;
        frame += cells[i].count;
        return true;
    });
}

void model::get_cell_and_localFrameIndex_by_globalFrameIndex(int& cell, int& local, int frame) const {
    singleCycle(CellCount() - 1, [&](int i) {
        frame -= cells[i].count;
        if (frame < 0) {
            cell = i;
            // Adding the count back undoes the last subtraction: with counts 3 and 2, item 4
            // leaves -1 in cell 1, so its local index is 1.
            local = frame + cells[i].count;
            return false;
        }
        return true;
    });
}

void model::getOffsetByCellGlobalIndex(int cell, float& offset) const {
    offset = 0.f;
    singleCycle(CellCount() - 1, [&](int i) {
        if (cell < i) return false;
        offset += cells[i].size.width;
        return true;
    });
}

int model::CellCount(int frames) const {
    int n = 0;
    singleCycle(CellCount() - 1, [&](int i) {
        frames -= cells[i].count;
        ++n;
        return frames > 0;
    });
    // A positive remainder means the cells ran out. With counts 3 and 2, 4 items give 2 cells,
    // while 8 items give the 3 left over.
    return frames > 0 ? frames : n;
}

// With counts 3 and 2, 4 items leave one place open, so the result is 1; when the items use up all
// cells it is 0.
int model::FrameNeedCountForFullCell(int frames) const {
    int need = 0;
    singleCycle(CellCount() - 1, [&](int i) {
        frames -= cells[i].count;
        if (frames < 0) {
            need = -frames;
            return false;
        }
        return true;
    });
    return need;
}

view* view::create() {
    return create(nullptr, engine::Size::ZERO, nullptr);
}

view* view::create(engine::extension::TableViewDataSource* dataSource, const engine::Size& viewSize) {
    return create(dataSource, viewSize, nullptr);
}

view* view::create(engine::extension::TableViewDataSource* dataSource, const engine::Size& viewSize,
                   engine::Node* container) {
    return createTable(new view(), dataSource, viewSize, container);
}

}  // namespace table
}  // namespace kolv
