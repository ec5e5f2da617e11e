#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/ui/TableView.h"

namespace kolv {
namespace table {

// Describes the cells of a table whose cells each hold several items. The owner fills
// cellGroups, maxCellCount and direction, then calls expandConfig once.
class model {
public:
    struct CellInfo {
        int count = 0;
        std::string type;
        engine::Size size;
        std::string ccb;
        std::unordered_map<std::string, std::string> extra;
    };

    std::vector<std::pair<std::vector<CellInfo>, int>> cellGroups;
    int maxCellCount = 0;
    int direction = 0;  // 0: cells side by side horizontally; otherwise stacked vertically
    std::vector<CellInfo> cells;

    // Appends the groups, each repeated |repeat| times, to cells, up to maxCellCount cells.
    void expandConfig();

    int CellCount() const;
    int FrameCount() const;
    bool checkCellExist(int cell) const;
    bool checkFrameExist(int frame) const;
    engine::Size TableSize() const;

    void getCellWidth(int cell, float& width) const;
    std::string getCellCCB(int cell) const;
    void get_type_and_count_by_cellIdx(int cell, int& count, std::string& type) const;

    // One more than the index of the cell holding `frame` (CellCount() past the end).
    void getCellIndexByFrameGlobalIndex(int frame, int& cell) const;
    void getGlobalIndexForFirstFrameInCell(int cell, int& frame) const;
    // Leaves both outputs unchanged when `frame` is not below FrameCount().
    void get_cell_and_localFrameIndex_by_globalFrameIndex(int& cell, int& local, int frame) const;
    // The far edge of `cell` along the row: the widths of cells 0 to `cell`.
    void getOffsetByCellGlobalIndex(int cell, float& offset) const;

    // Cells that `frames` items fill; the items left over when all cells are full.
    int CellCount(int frames) const;
    int FrameNeedCountForFullCell(int frames) const;

    void checkLegality() const {}

    // f(i) for i = 0..last, stopping at the first false.
    static void singleCycle(int last, const std::function<bool(int)>& f);
    // f(a, b) with a running 0..period and again, b counting calls, until f is false.
    static void mutiCycle(int period, const std::function<bool(int, int)>& f);

private:
    bool validCell(int cell) const { return cell >= 0 && cell < static_cast<int>(cells.size()); }
};

// A table view created the way the engine's own creation function does it; no behaviour of its own.
class view : public engine::extension::TableView {
public:
    // Each returns the new view, autoreleased, or null when initialisation fails.
    static view* create();
    static view* create(engine::extension::TableViewDataSource* dataSource, const engine::Size& viewSize);
    static view* create(engine::extension::TableViewDataSource* dataSource, const engine::Size& viewSize,
                        engine::Node* container);
};

}  // namespace table
}  // namespace kolv
