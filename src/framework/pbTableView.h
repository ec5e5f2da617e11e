#pragma once

#include <sys/types.h>

#include <set>
#include <vector>

#include "engine/base/Vector.h"
#include "framework/pbScrollView.h"
#include "paint/pbTableViewCell.h"

namespace KELDA {

class pbTableView;

class pbTableViewDelegate : public pbScrollViewDelegate {
public:
    // A single touch that began on the cell ended inside the table.
    virtual void tableCellTouched(pbTableView* table, pbTableViewCell* cell) = 0;
    virtual void tableCellHighlight(pbTableView* table, pbTableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellUnhighlight(pbTableView* table, pbTableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableCellWillRecycle(pbTableView* table, pbTableViewCell* cell) { (void)table, (void)cell; }
    virtual void tableViewAdjustTo(pbTableView* table, int x, int y) { (void)table, (void)x, (void)y; }
};

class pbTableViewDataSource {
public:
    virtual ~pbTableViewDataSource() = default;
    virtual engine::Size tableCellSizeForIndex(pbTableView* table, ssize_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual engine::Size cellSizeForTable(pbTableView* table) {
        (void)table;
        return engine::Size::ZERO;
    }
    virtual pbTableViewCell* tableCellAtIndex(pbTableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(pbTableView* table) = 0;
};

// A one-dimensional list of cells along the scroll direction. The content is never shorter than
// MIN_CONTENT_LENGTH. The cells from the first visible one to the last are in use; cells that
// scroll off the front are freed for reuse (dequeueCell). Placed cells slide to their places,
// the later ones later; a cell placed again on the spot it stands on flies in from beyond the
// content's far end.
class pbTableView : public pbScrollView, public pbScrollViewDelegate {
public:
    enum VerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP = 1 };

    static constexpr float MIN_CONTENT_LENGTH = 872.f;
    static constexpr float FLY_IN_DISTANCE = 190.f;

    static pbTableView* create();
    static pbTableView* create(pbTableViewDataSource* dataSource, const engine::Size& size,
                               engine::Node* container = nullptr);

    bool initWithViewSize(const engine::Size& size, engine::Node* container = nullptr) override;

    void setDataSource(pbTableViewDataSource* dataSource) { _dataSource = dataSource; }
    pbTableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(pbTableViewDelegate* delegate) { _tableViewDelegate = delegate; }
    pbTableViewDelegate* getDelegate() const { return _tableViewDelegate; }

    void reloadData();
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }
    bool isInReloadData() const { return _inReload; }

    pbTableViewCell* cellAtIndex(ssize_t idx);
    // The oldest freed cell (autoreleased, off the freed list), or null.
    pbTableViewCell* dequeueCell();
    // The same among the freed cells of that tag.
    pbTableViewCell* dequeueCell(int tag);
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);
    engine::Vec2 getOffsetFromIndex(ssize_t idx);

    // The cells in use (sorted by index after each scroll step) and the freed ones, oldest first.
    const engine::Vector<pbTableViewCell*>& getUsedCells() const { return _cellsUsed; }
    const engine::Vector<pbTableViewCell*>& getFreedCells() const { return _cellsFreed; }

    void scrollViewDidScroll(pbScrollView* view) override;
    void scrollViewDidZoom(pbScrollView* view) override { (void)view; }
    void scrollViewAdjustTo(pbScrollView* view, int x, int y) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    void _updateCellPositions();
    void _updateContentSize();
    engine::Vec2 __offsetFromIndex(ssize_t idx);
    engine::Vec2 _offsetFromIndex(ssize_t idx);
    ssize_t __indexFromOffset(engine::Vec2 offset);
    ssize_t _indexFromOffset(engine::Vec2 offset);
    void _setIndexForCell(ssize_t idx, pbTableViewCell* cell);
    void _moveCellOutOfSight(pbTableViewCell* cell);
    void _addCellIfNecessary(pbTableViewCell* cell);

protected:
    pbTableView() = default;
    ~pbTableView() override = default;

    ssize_t cellCount();
    bool isShownWithParents() const;
    void unhighlightTouchedCell();

    pbTableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = BOTTOM_UP;
    std::set<ssize_t> _indices;
    std::vector<float> _vCellsPositions;
    engine::Vector<pbTableViewCell*> _cellsUsed;
    engine::Vector<pbTableViewCell*> _cellsFreed;
    pbTableViewDataSource* _dataSource = nullptr;
    pbTableViewDelegate* _tableViewDelegate = nullptr;
    int _oldDirection = -1;
    bool _isUsedCellsDirty = false;
    bool _inReload = false;
};

}  // namespace KELDA
