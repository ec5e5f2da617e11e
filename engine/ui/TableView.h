#pragma once

#include <set>
#include <vector>

#include "engine/base/Vector.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine::extension {

// The index of the cell whose span [positions[i], positions[i + 1]] holds `position`, for cell
// starts in order followed by the total length: 0 before the first cell (or with no cells),
// TableViewCell::INVALID_INDEX past the last.
ssize_t cellIndexAtPosition(const std::vector<float>& positions, float position);

class TableView;

// Also the table's scroll delegate: it hears the table's scrollViewDidScroll / DidZoom.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch that began on the cell ended inside the table without dragging.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    // The cell leaves the table for the freed list (its index is still the one it showed).
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // By default cellSizeForTable().
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    // The cell showing `idx`: typically one from TableView::dequeueCell(), else a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// A one-dimensional list of cells along the scroll direction (vertical by default). Only the
// cells that show in the view are in use, as children of the container; cells that scroll out
// are freed for reuse through dequeueCell(). Vertically, cells are filled bottom-up (index 0 at
// the bottom of the content) by default, or top-down.
//
// Touches: a single touch that begins on a cell highlights it; dragging past the move threshold,
// a second finger or a cancel unhighlights it; lifting unhighlights it and, when the touch ends
// inside the table, reports the cell as touched.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // No data source (no cells) and a zero view size.
    static TableView* create();
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    // The creation steps of create() for a table the caller allocated (of its own class):
    // initialise with the view size and container, autorelease, set the data source, lay out the
    // cells. Null (the table freed) when initialisation fails.
    template <class T>
    static T* createTable(T* table, TableViewDataSource* dataSource, const Size& size, Node* container) {
        if (!table->initWithViewSize(size, container)) {
            table->release();
            return nullptr;
        }
        table->autorelease();
        table->setDataSource(dataSource);
        table->updateCellPositions();
        table->updateContentSize();
        return table;
    }

    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    // Reloads when cells are in use.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    // Not retained.
    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDelegate* getDelegate() const { return _tableViewDelegate; }
    // Not retained.
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

    // Frees every cell, recomputes the layout from the data source, puts the content back to its
    // start and fills the view.
    void reloadData();
    // The oldest freed cell (autoreleased, no longer in the freed list), or null.
    TableViewCell* dequeueCell();
    // The cell in use for `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx);
    // Asks the data source for the cell of `idx` again (indices outside the table are ignored).
    void updateCellAtIndex(ssize_t idx);
    // After the data source gained a cell at `idx` (its count already includes it): shifts the
    // cells from `idx` on by one and fills the view.
    void insertCellAtIndex(ssize_t idx);
    // After the data source lost the cell at `idx` (its count already excludes it): frees that
    // cell, shifts the later ones back by one and fills the view.
    void removeCellAtIndex(ssize_t idx);
    // The content offset of a cell's bottom-left corner.
    Vec2 getOffsetFromIndex(ssize_t idx);

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override { (void)view; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    TableView() = default;
    ~TableView() override = default;

    ssize_t cellCount();
    // Index whose span along the axis holds the offset's coordinate; 0 before the first cell,
    // -1 past the last. TOP_DOWN offsets are measured from the content's top.
    ssize_t indexFromOffset(Vec2 offset);
    ssize_t rawIndexFromOffset(const Vec2& offset);
    Vec2 offsetFromIndex(ssize_t idx);
    Vec2 rawOffsetFromIndex(ssize_t idx);
    // The cell under a point of the container, or null (also outside the content).
    TableViewCell* cellAtPoint(const Vec2& point);
    void moveCellOutOfSight(TableViewCell* cell);
    // Drops the touched cell, telling the delegate it is no longer highlighted.
    void unhighlightTouchedCell();
    void setIndexForCell(ssize_t idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void updateCellPositions();
    void updateContentSize();
    // Frees the cells outside the visible range and asks for the missing ones inside it.
    void layoutVisibleCells();
    void sortUsedCells();
    void rebuildIndices();

    TableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<ssize_t> _indices;
    // Start of each cell along the axis, then the end of the last one.
    std::vector<float> _vCellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    Direction _oldDirection = Direction::NONE;
    bool _isUsedCellsDirty = false;
};

}  // namespace engine::extension
