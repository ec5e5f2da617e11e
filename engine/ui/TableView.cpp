/*
 * Shows a data source's cells in a scrolling view while keeping just those that meet the view as
 * children of the container. updateCellPositions() sums the cell sizes into _vCellsPositions, and
 * the content size and the index and offset lookups read that table, so it has to be rebuilt first
 * when the count or a size changes. A scroll runs layoutVisibleCells(), which moves cells outside
 * the view to the freed list and asks the data source for the missing ones. _cellsUsed and
 * _indices describe the same cells and change together.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/Touch.h"

namespace engine::extension {

TableView* TableView::create() {
    return create(nullptr, Size::ZERO, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    return createTable(new TableView(), dataSource, size, container);
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The table is its own scroll delegate, so it lays out cells on a scroll and then passes the
    // event on to _tableViewDelegate. The qualified name is needed because
    // TableView::setDelegate() hides the base one and sets the other pointer.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_vordering == order) return;
    _vordering = order;
    if (!_cellsUsed.empty()) reloadData();
}

ssize_t TableView::cellCount() {
    if (!_dataSource) return 0;
    // A negative count becomes 0, so callers can add 1 and use the result as a vector size.
    return std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(this));
}

// --- layout --------------------------------------------------------------------------------------
void TableView::updateCellPositions() {
    const ssize_t n = cellCount();
    // One entry more than there are cells: sizes 40, 60 and 50 give 0, 40, 100, 150. With no data
    // source n is 0, so the loop below does not reach the null pointer.
    _vCellsPositions.assign(static_cast<size_t>(n) + 1, 0.f);
    float sum = 0.f;
    for (ssize_t i = 0; i < n; ++i) {
        _vCellsPositions[static_cast<size_t>(i)] = sum;
        const Size cell = _dataSource->tableCellSizeForIndex(this, i);
        sum += _direction == Direction::HORIZONTAL ? cell.width : cell.height;
    }
    _vCellsPositions[static_cast<size_t>(n)] = sum;
}

void TableView::updateContentSize() {
    const ssize_t n = cellCount();
    Size size;
    if (n > 0 && static_cast<size_t>(n) < _vCellsPositions.size()) {
        const float length = _vCellsPositions[static_cast<size_t>(n)];
        size = _direction == Direction::HORIZONTAL ? Size(length, _viewSize.height)
                                                   : Size(_viewSize.width, length);
    }
    setContentSize(size);
    // Only a direction change moves the content to its start here. _oldDirection begins as NONE,
    // and reloadData() sets it back to NONE to force this jump.
    if (_oldDirection != _direction) {
        if (_direction == Direction::HORIZONTAL)
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0.f, minContainerOffset().y));
        _oldDirection = _direction;
    }
}

Vec2 TableView::rawOffsetFromIndex(ssize_t idx) {
    if (idx < 0 || static_cast<size_t>(idx) >= _vCellsPositions.size()) return Vec2::ZERO;
    const float position = _vCellsPositions[static_cast<size_t>(idx)];
    return _direction == Direction::HORIZONTAL ? Vec2(position, 0.f) : Vec2(0.f, position);
}

Vec2 TableView::offsetFromIndex(ssize_t idx) {
    Vec2 offset = rawOffsetFromIndex(idx);
    if (_vordering == VerticalFillOrder::TOP_DOWN && _dataSource) {
        const Size cell = _dataSource->tableCellSizeForIndex(this, idx);
        // Turns a distance from the top into a bottom-left corner. In content 300 high with cells
        // of 100, index 0 lands at 300 - 0 - 100 = 200 and index 2 at 300 - 200 - 100 = 0.
        offset.y = _container->getContentSize().height - offset.y - cell.height;
    }
    return offset;
}

Vec2 TableView::getOffsetFromIndex(ssize_t idx) {
    return offsetFromIndex(idx);
}

// Binary search over the spans. Both ends count as inside, so a position on a shared edge goes to
// whichever neighbour is probed first: with {0, 50, 100, 150}, 50 gives index 1 and so does 100.
ssize_t cellIndexAtPosition(const std::vector<float>& positions, float position) {
    const ssize_t n = static_cast<ssize_t>(positions.size()) - 1;
    ssize_t low = 0;
    ssize_t high = n - 1;
    while (high >= low) {
        const ssize_t mid = low + (high - low) / 2;
        const float start = positions[static_cast<size_t>(mid)];
        const float end = positions[static_cast<size_t>(mid) + 1];
        if (position >= start && position <= end) return mid;
        if (position < start)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return low <= 0 ? 0 : TableViewCell::INVALID_INDEX;
}

ssize_t TableView::rawIndexFromOffset(const Vec2& offset) {
    return cellIndexAtPosition(_vCellsPositions, _direction == Direction::HORIZONTAL ? offset.x : offset.y);
}

ssize_t TableView::indexFromOffset(Vec2 offset) {
    const ssize_t maxIdx = cellCount() - 1;
    // Only y is flipped, which a horizontal table ignores because it reads x.
    if (_vordering == VerticalFillOrder::TOP_DOWN) offset.y = _container->getContentSize().height - offset.y;
    ssize_t idx = rawIndexFromOffset(offset);
    if (idx != TableViewCell::INVALID_INDEX) {
        idx = std::max<ssize_t>(0, idx);
        // In an empty table maxIdx is -1, so the 0 that the search returns is rejected here.
        if (idx > maxIdx) idx = TableViewCell::INVALID_INDEX;
    }
    return idx;
}

TableViewCell* TableView::cellAtPoint(const Vec2& point) {
    if (_vCellsPositions.size() < 2) return nullptr;
    float along = _direction == Direction::HORIZONTAL ? point.x : point.y;
    if (_direction != Direction::HORIZONTAL && _vordering == VerticalFillOrder::TOP_DOWN)
        along = _container->getContentSize().height - along;
    // indexFromOffset() answers 0 for a point before the first cell, so points outside the content
    // have to be turned away first. The unflipped point is passed on because that method flips y
    // itself.
    if (along < 0.f || along > _vCellsPositions.back()) return nullptr;
    const ssize_t idx = indexFromOffset(point);
    return idx == TableViewCell::INVALID_INDEX ? nullptr : cellAtIndex(idx);
}

void TableView::sortUsedCells() {
    // The flag spares a sort when the used list has not changed since the last one.
    // layoutVisibleCells() relies on this order to trim the list from both ends.
    if (!_isUsedCellsDirty) return;
    _isUsedCellsDirty = false;
    auto& cells = _cellsUsed.mutableData();
    std::stable_sort(cells.begin(), cells.end(), [](const TableViewCell* a, const TableViewCell* b) {
        return a->getIdx() < b->getIdx();
    });
}

void TableView::rebuildIndices() {
    _indices.clear();
    for (TableViewCell* cell : _cellsUsed) _indices.insert(cell->getIdx());
}

// --- cells ---------------------------------------------------------------------------------------
void TableView::setIndexForCell(ssize_t idx, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != _container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        _container->addChild(cell);
    }
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    _isUsedCellsDirty = true;
}

// The delegate is told first, while the index is intact. The cell joins the freed list before
// leaving the used one, so a list holds it throughout, and reset() waits until the index has been
// erased from _indices.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    if (cell == _touchedCell) _touchedCell = nullptr;
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) _container->removeChild(cell, true);
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) return nullptr;
    TableViewCell* cell = _cellsFreed.front();
    // Keeps the cell alive for the caller once the freed list lets go of it.
    cell->retain();
    cell->autorelease();
    _cellsFreed.erase(_cellsFreed.begin());
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) {
    if (_indices.find(idx) == _indices.end()) return nullptr;
    for (TableViewCell* cell : _cellsUsed)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || !_dataSource) return;
    const ssize_t n = cellCount();
    if (n == 0 || idx > n - 1) return;

    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    if (!cell) return;
    cell->retain();
    // A data source may hand back a cell that is still listed elsewhere.
    if (_cellsUsed.contains(cell)) {
        _cellsUsed.eraseObject(cell);
        _indices.erase(cell->getIdx());
    }
    _cellsFreed.eraseObject(cell);
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
    cell->release();
}

void TableView::insertCellAtIndex(ssize_t idx) {
    if (idx < 0 || !_dataSource) return;
    const ssize_t n = cellCount();
    if (n == 0 || idx > n - 1) return;

    // The new positions are needed before any cell is placed. Inserting at 2 turns used cells 1,
    // 2, 3 into 1, 3, 4; layoutVisibleCells() then finds 2 absent and asks for it if it is in
    // view.
    updateCellPositions();
    updateContentSize();
    sortUsedCells();
    // Every cell is placed again: top-down positions depend on the content's height.
    for (TableViewCell* cell : _cellsUsed)
        setIndexForCell(cell->getIdx() >= idx ? cell->getIdx() + 1 : cell->getIdx(), cell);
    rebuildIndices();
    layoutVisibleCells();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    if (idx < 0 || !_dataSource) return;
    const ssize_t n = cellCount();
    // The count already excludes the cell, so idx == n is valid: it removes what was the last
    // cell.
    if (idx > n) return;

    // Freed before the shift, or the next cell would take the same index as this one. Removing 1
    // from used cells 1, 2, 3 leaves 2 and 3, which become 1 and 2.
    if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
    updateCellPositions();
    updateContentSize();
    sortUsedCells();
    for (TableViewCell* cell : _cellsUsed)
        setIndexForCell(cell->getIdx() > idx ? cell->getIdx() - 1 : cell->getIdx(), cell);
    rebuildIndices();
    layoutVisibleCells();
}

void TableView::reloadData() {
    _oldDirection = Direction::NONE;
    _touchedCell = nullptr;
    const Vector<TableViewCell*> used = _cellsUsed;
    for (TableViewCell* cell : used) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container) _container->removeChild(cell, true);
    }
    _indices.clear();
    _cellsUsed.clear();
    _isUsedCellsDirty = false;

    updateCellPositions();
    updateContentSize();
    if (cellCount() > 0) scrollViewDidScroll(this);
}

void TableView::layoutVisibleCells() {
    const ssize_t n = cellCount();
    if (n == 0) return;
    sortUsedCells();

    const float scaleX = _container->getScaleX();
    const float scaleY = _container->getScaleY();
    // The negated content offset is the view's bottom-left corner in the content; dividing by the
    // scale turns it into unscaled container units.
    Vec2 offset = getContentOffset() * -1.f;
    offset.x /= scaleX;
    offset.y /= scaleY;
    const float viewW = _viewSize.width / scaleX;
    const float viewH = _viewSize.height / scaleY;

    // The first index sits at the view's top edge when filling top-down and at its bottom edge
    // otherwise. With five cells of 60 in content 300 high, a view of 100 and a content offset of
    // -200, the top edge 300 flips to 0, index 0, and the bottom edge 200 flips to 100, index 1.
    if (_vordering == VerticalFillOrder::TOP_DOWN) offset.y += viewH;
    ssize_t startIdx = indexFromOffset(offset);
    if (startIdx == TableViewCell::INVALID_INDEX) startIdx = n - 1;

    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y -= viewH;
    else
        offset.y += viewH;
    offset.x += viewW;
    ssize_t endIdx = indexFromOffset(offset);
    if (endIdx == TableViewCell::INVALID_INDEX) endIdx = n - 1;

    while (!_cellsUsed.empty() && _cellsUsed.front()->getIdx() < startIdx)
        moveCellOutOfSight(_cellsUsed.front());
    while (!_cellsUsed.empty() && _cellsUsed.back()->getIdx() > endIdx) moveCellOutOfSight(_cellsUsed.back());

    for (ssize_t i = startIdx; i <= endIdx; ++i)
        if (_indices.find(i) == _indices.end()) updateCellAtIndex(i);
}

void TableView::scrollViewDidScroll(ScrollView*) {
    layoutVisibleCells();
    if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
}

// --- touches -------------------------------------------------------------------------------------
bool TableView::onTouchBegan(Touch* touch, Event* event) {
    for (Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    if (!ScrollView::onTouchBegan(touch, event)) return false;

    if (_touches.size() == 1) {
        _touchedCell = cellAtPoint(_container->convertTouchToNodeSpace(touch));
        if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    } else {
        unhighlightTouchedCell();
    }
    return true;
}

void TableView::unhighlightTouchedCell() {
    if (!_touchedCell) return;
    TableViewCell* cell = _touchedCell;
    // Cleared before the callback, so a delegate that calls back in finds no touched cell.
    _touchedCell = nullptr;
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, cell);
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    if (isTouchMoved()) unhighlightTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    retain();  // a delegate may remove the table
    if (_touchedCell && isVisible()) {
        TableViewCell* cell = _touchedCell;
        _touchedCell = nullptr;
        // The delegate may reload or remove cells, so the cell is held across both calls.
        cell->retain();
        if (_tableViewDelegate) {
            _tableViewDelegate->tableCellUnhighlight(this, cell);
            if (getViewRect().containsPoint(touch->getLocation()))
                _tableViewDelegate->tableCellTouched(this, cell);
        }
        cell->release();
    }
    _touchedCell = nullptr;
    ScrollView::onTouchEnded(touch, event);
    release();
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    unhighlightTouchedCell();
}

}  // namespace engine::extension
