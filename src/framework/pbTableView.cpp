/*
 * Places the cells of a data source in a scrolling container and recycles them as the content
 * moves. Running totals of the cell sizes turn an index into a position and back; content size and
 * scrolling both depend on them, so they are laid out first. A scroll step frees cells that lie
 * before the first visible one and asks the data source for those missing from there to the end.
 * The cells in use sit in a list, and a set mirrors their indices. Touches go through the base
 * class and reach the delegate as highlights and taps.
 */
#include "framework/pbTableView.h"

#include <algorithm>

#include "engine/2d/ActionInterval.h"
#include "engine/base/Touch.h"
#include "engine/ui/TableView.h"

using engine::Node;
using engine::Size;
using engine::Touch;
using engine::Vec2;

namespace KELDA {

namespace {
constexpr ssize_t INVALID_INDEX = -1;
}

pbTableView* pbTableView::create() {
    return create(nullptr, Size::ZERO, nullptr);
}

// The data source is attached only after init has succeeded, so the layout is computed here and
// not in initWithViewSize. Cells are not requested by these two layout calls; reloadData does
// that.
pbTableView* pbTableView::create(pbTableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new pbTableView();
    if (!table->initWithViewSize(size, container)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool pbTableView::initWithViewSize(const Size& size, Node* container) {
    if (!pbScrollView::initWithViewSize(size, container)) return false;
    _indices.clear();
    _vordering = BOTTOM_UP;
    setDirection(VERTICAL);
    // The qualified call is needed because the table's own setDelegate hides the base one and
    // takes another type. The table thus receives its own scroll events and passes them on to
    // _tableViewDelegate.
    pbScrollView::setDelegate(this);
    return true;
}

// Asks the data source anew on each call, so the result can differ from the count used for the
// last layout. Callers that index _vCellsPositions must check its size too.
ssize_t pbTableView::cellCount() {
    return _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0;
}

void pbTableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_vordering == order) return;
    _vordering = order;
    // With no cells in use there is nothing to rearrange, and the new order applies from the next
    // layout on.
    if (!_cellsUsed.empty()) reloadData();
}

// --- layout --------------------------------------------------------------------------------------
void pbTableView::_updateCellPositions() {
    const ssize_t n = std::max<ssize_t>(0, cellCount());
    // Holds n + 1 entries: the start of each cell, then the total length. Cells of height 100, 50
    // and 80 give 0, 100, 150, 230.
    _vCellsPositions.assign(static_cast<size_t>(n) + 1, 0.f);
    if (n == 0) return;
    float sum = 0.f;
    for (ssize_t i = 0; i < n; ++i) {
        _vCellsPositions[static_cast<size_t>(i)] = sum;
        const Size cell = _dataSource->tableCellSizeForIndex(this, i);
        sum += _direction == HORIZONTAL ? cell.width : cell.height;
    }
    _vCellsPositions[static_cast<size_t>(n)] = sum;
}

// Needs _updateCellPositions to have run for the current count. If the data source has grown
// since, the size check fails and the content size becomes zero instead of reading past the array.
void pbTableView::_updateContentSize() {
    const ssize_t n = cellCount();
    Size size;
    if (n > 0 && static_cast<size_t>(n) < _vCellsPositions.size()) {
        // Three cells totalling 230 still yield a content length of 872, so in TOP_DOWN order the
        // cells hang from the top of that longer content.
        const float length = std::max(_vCellsPositions[static_cast<size_t>(n)], MIN_CONTENT_LENGTH);
        size = _direction == HORIZONTAL ? Size(length, _viewSize.height) : Size(_viewSize.width, length);
    }
    setContentSize(size);
    // The offset is reset only when the direction differs from the one last laid out, so inserting
    // a cell keeps the scroll position. reloadData sets _oldDirection to -1 to force the reset.
    if (_oldDirection != _direction) {
        if (_direction == HORIZONTAL)
            setContentOffset(Vec2::ZERO);
        else
            setContentOffset(Vec2(0.f, minContainerOffset().y));
        _oldDirection = _direction;
    }
}

Vec2 pbTableView::__offsetFromIndex(ssize_t idx) {
    // An index equal to the cell count is still valid and yields the total length.
    if (idx < 0 || static_cast<size_t>(idx) >= _vCellsPositions.size()) return Vec2::ZERO;
    const float position = _vCellsPositions[static_cast<size_t>(idx)];
    return _direction == HORIZONTAL ? Vec2(position, 0.f) : Vec2(0.f, position);
}

Vec2 pbTableView::_offsetFromIndex(ssize_t idx) {
    Vec2 offset = __offsetFromIndex(idx);
    // Mirrors the position for a y axis that points up; the cell height is subtracted because the
    // result is the cell's lower edge. With content height 872 and heights 100, 50 and 80, index 1
    // lands at 872 - 100 - 50 = 722.
    if (_vordering == TOP_DOWN && _dataSource) {
        const Size cell = _dataSource->tableCellSizeForIndex(this, idx);
        offset.y = _container->getContentSize().height - offset.y - cell.height;
    }
    return offset;
}

Vec2 pbTableView::getOffsetFromIndex(ssize_t idx) {
    return _offsetFromIndex(idx);
}

ssize_t pbTableView::__indexFromOffset(Vec2 offset) {
    // The positions as last laid out bound the search, whatever the data source says now.
    return engine::extension::cellIndexAtPosition(_vCellsPositions,
                                                  _direction == HORIZONTAL ? offset.x : offset.y);
}

ssize_t pbTableView::_indexFromOffset(Vec2 offset) {
    const ssize_t maxIdx = cellCount() - 1;
    // Inverse of the mirroring in _offsetFromIndex: with content height 872, y = 740 becomes 132,
    // which lies in the span 100 to 150 of cell 1.
    if (_vordering == TOP_DOWN) offset.y = _container->getContentSize().height - offset.y;
    ssize_t idx = __indexFromOffset(offset);
    if (idx != INVALID_INDEX) {
        idx = std::max<ssize_t>(0, idx);
        // The positions may describe more cells than the data source now has, so an index past the
        // current end is rejected.
        if (idx > maxIdx) idx = INVALID_INDEX;
    }
    return idx;
}

// --- cells ---------------------------------------------------------------------------------------
void pbTableView::_setIndexForCell(ssize_t idx, pbTableViewCell* cell) {
    cell->setAnchorPoint(Vec2::ZERO);
    const Vec2 target = _offsetFromIndex(idx);
    const float distance = cell->getPosition().distance(target);
    const double i = static_cast<double>(idx);
    // A cell already exactly on its target starts beyond the right edge and flies in; index 0 is
    // exempt and stays put. The time grows with the index: cell 4 takes 0.1 + 0.2 = 0.3 seconds
    // here, and 0.35 in the slide below.
    if (idx != 0 && distance == 0.f) {
        cell->setPosition(Vec2(_container->getContentSize().width + FLY_IN_DISTANCE, target.y));
        cell->runAction(engine::MoveTo::create(static_cast<float>(0.1 + 0.05 * i), target));
    } else if (distance > 1.f) {
        cell->runAction(engine::MoveTo::create(static_cast<float>(0.15 + 0.05 * i), target));
    } else {
        cell->setPosition(target);
    }
    cell->setIdx(idx);
}

void pbTableView::_addCellIfNecessary(pbTableViewCell* cell) {
    if (cell->getParent() != _container) {
        // No cleanup, so that the move just started by _setIndexForCell survives the change of
        // parent.
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        _container->addChild(cell);
    }
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    // The cell was appended at the end whatever its index, so the list must be sorted before the
    // next scroll step relies on its order.
    _isUsedCellsDirty = true;
}

void pbTableView::_moveCellOutOfSight(pbTableViewCell* cell) {
    // Keeps the cell alive while it leaves the list and the container. The delegate is told first,
    // while the cell still has its index and parent, and the index is read for the set before
    // reset().
    cell->retain();
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) _container->removeChild(cell, true);
    cell->release();
}

pbTableViewCell* pbTableView::dequeueCell() {
    if (_cellsFreed.empty()) return nullptr;
    pbTableViewCell* cell = _cellsFreed.front();
    // Erasing drops the list's reference, so the cell is handed over autoreleased; the caller must
    // add or retain it to keep it.
    cell->retain();
    cell->autorelease();
    _cellsFreed.erase(_cellsFreed.begin());
    return cell;
}

pbTableViewCell* pbTableView::dequeueCell(int tag) {
    for (auto it = _cellsFreed.begin(); it != _cellsFreed.end(); ++it) {
        pbTableViewCell* cell = *it;
        if (cell->getTag() != tag) continue;
        cell->retain();
        cell->autorelease();
        _cellsFreed.erase(it);
        return cell;
    }
    return nullptr;
}

pbTableViewCell* pbTableView::cellAtIndex(ssize_t idx) {
    if (_indices.find(idx) == _indices.end()) return nullptr;
    for (pbTableViewCell* cell : _cellsUsed)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

void pbTableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0) return;
    const ssize_t n = cellCount();
    if (n <= 0 || idx >= n) return;

    // The old cell is freed before the data source is asked, so that it can already be dequeued
    // for the same index.
    if (pbTableViewCell* old = cellAtIndex(idx)) _moveCellOutOfSight(old);
    pbTableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    // Without a cell the index stays out of _indices, and a later scroll step that covers it asks
    // again.
    if (!cell) return;
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void pbTableView::insertCellAtIndex(ssize_t idx) {
    if (idx < 0) return;
    const ssize_t n = cellCount();
    if (n <= 0 || idx >= n) return;

    if (pbTableViewCell* found = cellAtIndex(idx)) {
        auto it = _cellsUsed.find(found);
        // Takes the found cell and those after it, counting on the list being in index order.
        // Inserting at 2 turns 2, 3, 4 into 3, 4, 5, which frees index 2 for the new cell.
        const std::vector<pbTableViewCell*> later(it, _cellsUsed.end());
        for (pbTableViewCell* cell : later) _setIndexForCell(cell->getIdx() + 1, cell);
        _indices.clear();
        for (pbTableViewCell* cell : _cellsUsed) _indices.insert(cell->getIdx());
    }
    if (pbTableViewCell* cell = _dataSource->tableCellAtIndex(this, idx)) {
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }
    _updateCellPositions();
    _updateContentSize();
}

void pbTableView::removeCellAtIndex(ssize_t idx) {
    if (idx < 0) return;
    const ssize_t n = cellCount();
    if (n <= 0 || idx >= n) return;
    pbTableViewCell* removed = cellAtIndex(idx);
    if (!removed) return;

    const ssize_t at = _cellsUsed.getIndex(removed);
    // Collected before the removal below, which changes _cellsUsed. Removing 1 from 0 to 3 later
    // turns 3 into 2 and 2 into 1.
    const std::vector<pbTableViewCell*> later(_cellsUsed.begin() + at + 1, _cellsUsed.end());
    _moveCellOutOfSight(removed);
    _indices.erase(idx);
    _updateCellPositions();
    for (auto it = later.rbegin(); it != later.rend(); ++it) _setIndexForCell((*it)->getIdx() - 1, *it);
    // The index set follows the cells, so that a scroll step does not add the shifted ones again.
    _indices.clear();
    for (pbTableViewCell* cell : _cellsUsed) _indices.insert(cell->getIdx());
}

void pbTableView::reloadData() {
    _inReload = true;
    _oldDirection = -1;
    // Iterates over a copy, so a delegate callback that alters _cellsUsed does not disturb the
    // loop.
    const engine::Vector<pbTableViewCell*> used = _cellsUsed;
    for (pbTableViewCell* cell : used) {
        if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container) _container->removeChild(cell, true);
    }
    _indices.clear();
    _cellsUsed.clear();

    _updateCellPositions();
    _updateContentSize();
    if (cellCount() > 0) scrollViewDidScroll(this);
    _inReload = false;
}

void pbTableView::scrollViewDidScroll(pbScrollView*) {
    const ssize_t n = cellCount();
    if (n <= 0) return;
    if (_isUsedCellsDirty) {
        _isUsedCellsDirty = false;
        auto& cells = _cellsUsed.mutableData();
        std::stable_sort(cells.begin(), cells.end(), [](const pbTableViewCell* a, const pbTableViewCell* b) {
            return a->getIdx() < b->getIdx();
        });
    }

    Vec2 offset = getContentOffset() * -1.f;
    // In TOP_DOWN order the first visible cell is at the view's upper edge, so the view height is
    // added in container units. With content height 872, view height 400, scale 1 and offset -472,
    // this gives 872, which mirrors to position 0.
    if (_vordering == TOP_DOWN) offset.y += _viewSize.height / _container->getScaleY();
    ssize_t start = _indexFromOffset(offset);
    if (start == INVALID_INDEX) start = n - 1;

    // One cell before the first visible one is kept: with start at 5, cells 0 to 3 are freed and 4
    // stays. Looking only at the front works because the list was sorted above.
    while (!_cellsUsed.empty() && _cellsUsed.front()->getIdx() < start - 1)
        _moveCellOutOfSight(_cellsUsed.front());
    // Runs to the last cell, not to the view's far edge, so the data source is asked for cells
    // that are not yet visible.
    for (ssize_t i = start; i < n; ++i)
        if (_indices.find(i) == _indices.end()) updateCellAtIndex(i);

    if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
}

void pbTableView::scrollViewAdjustTo(pbScrollView*, int x, int y) {
    if (_tableViewDelegate) _tableViewDelegate->tableViewAdjustTo(this, x, y);
}

// --- touches -------------------------------------------------------------------------------------
bool pbTableView::isShownWithParents() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void pbTableView::unhighlightTouchedCell() {
    if (!_touchedCell) return;
    pbTableViewCell* cell = _touchedCell;
    // Cleared before the callback, so a nested call finds nothing left to unhighlight.
    _touchedCell = nullptr;
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, cell);
}

bool pbTableView::onTouchBegan(Touch* touch, engine::Event* event) {
    if (!isShownWithParents()) return false;
    if (!pbScrollView::onTouchBegan(touch, event)) return false;

    // Only a lone finger can pick a cell; a second one ends the highlight, since the gesture is no
    // longer a tap.
    if (_touches.size() == 1) {
        const ssize_t idx = _indexFromOffset(_container->convertTouchToNodeSpace(touch));
        _touchedCell = idx == INVALID_INDEX ? nullptr : cellAtIndex(idx);
        if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
    } else {
        unhighlightTouchedCell();
    }
    return true;
}

void pbTableView::onTouchMoved(Touch* touch, engine::Event* event) {
    pbScrollView::onTouchMoved(touch, event);
    // Runs after the base class has updated the moved flag; once the touch counts as a drag, the
    // cell is dropped and its release is no tap.
    if (_touchedCell && isTouchMoved()) unhighlightTouchedCell();
}

void pbTableView::onTouchEnded(Touch* touch, engine::Event* event) {
    if (!isVisible()) {
        pbScrollView::onTouchEnded(touch, event);  // only forgets the touch
        return;
    }
    retain();  // the delegate may remove the table
    if (_touchedCell) {
        pbTableViewCell* cell = _touchedCell;
        _touchedCell = nullptr;
        // The callbacks may recycle or reload the cell, so it is held until both have returned.
        cell->retain();
        if (_tableViewDelegate && getViewRect().containsPoint(touch->getLocation())) {
            _tableViewDelegate->tableCellUnhighlight(this, cell);
            _tableViewDelegate->tableCellTouched(this, cell);
        }
        cell->release();
    }
    pbScrollView::onTouchEnded(touch, event);
    release();
}

void pbTableView::onTouchCancelled(Touch* touch, engine::Event* event) {
    pbScrollView::onTouchCancelled(touch, event);
    unhighlightTouchedCell();
}

}  // namespace KELDA
