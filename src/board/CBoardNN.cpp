/*
 * Handles pieces that cover several cells, with the cell list in the piece deciding which grid
 * entries belong to it. Moving a piece clears its old cells, shifts the list as a rigid shape and
 * writes the new cells, in that order, because removal and insertion both read the list. The shape
 * is steered by its lowest-left cell, while the node sits at the mean of the cell centres.
 */
#include "board/CBoardNN.h"

#include <climits>

#include "board/BoardBase.inl"

template class BoardBase<CBoardNN, CEntityNN>;

using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// CEntityNN

void CEntityNN::setSpriteImg(std::string name) {
    if (_sprite) {
        setSpriteU(_sprite, name);
        return;
    }
    _sprite = getSpriteU(name);
    if (_sprite) addChild(_sprite);
}

void CEntityNN::moveToInstant(const Vec2& tpos) {
    // The list is shifted first because the node position on the next line is computed from it.
    moveToTposes(tpos);
    setPosition(position(_poses, ANCHOR_CENTER));
}

void CEntityNN::moveTo(const Vec2& tpos, int, std::function<void()>) {
    moveToTposes(tpos);
}

json11::Json CEntityNN::serialize() {
    json11::Json::array poses;
    poses.reserve(_poses.size());
    for (const Vec2& p : _poses) {
        poses.push_back(
            json11::Json::object{{"x", static_cast<double>(p.x)}, {"y", static_cast<double>(p.y)}});
    }
    return json11::Json::object{{"poses", poses}, {"value", getValue()}};
}

void CEntityNN::setPosAndBoard(const Vec2& tpos, CBoardNN* board) {
    _poses.assign(1, tpos);
    _board = board;
}

void CEntityNN::setPosAndBoard(const std::vector<Vec2>& poses, CBoardNN* board) {
    if (&poses != &_poses) _poses = poses;
    _board = board;
}

// Takes the smallest x first, then the largest y in that column, as y grows downward. Cells (2,
// 1), (1, 1), (1, 2) give (1, 2).
Vec2 CEntityNN::getDLTpos(std::vector<Vec2> cells) {
    float minX = static_cast<float>(INT_MAX);
    for (const Vec2& c : cells) {
        if (c.x < minX) minX = static_cast<float>(board_detail::truncToInt(c.x));
    }
    int maxY = -1;
    for (const Vec2& c : cells) {
        if (c.x == minX && c.y > maxY) maxY = board_detail::truncToInt(c.y);
    }
    return Vec2(minX, static_cast<float>(maxY));
}

void CEntityNN::moveToTposes(const Vec2& tpos) {
    if (_poses.empty()) return;
    // One shared shift keeps the shape. Moving (2, 1), (1, 1), (1, 2) to (3, 4) adds (2, 2) and
    // gives (4, 3), (3, 3), (3, 4).
    const Vec2 d = tpos - getDLTpos(_poses);
    for (Vec2& c : _poses) c += d;
}

Vec2 CEntityNN::position(const Vec2& tpos, eTileAnchor anchor) const {
    return _board ? _board->position(tpos, anchor) : Vec2();
}

Vec2 CEntityNN::position(const std::vector<Vec2>& cells, eTileAnchor anchor) const {
    if (cells.empty()) return Vec2();
    Vec2 sum;
    for (const Vec2& c : cells) sum += position(c, anchor);
    return sum / static_cast<float>(cells.size());
}

// ---------------------------------------------------------------------------------------------
// CBoardNN

void CBoardNN::insertTile(CEntityNN* piece) {
    if (!piece || piece->_poses.empty()) return;
    // All cells are checked before the first write, so a refused piece leaves both grids untouched
    // and gains no reference.
    for (const Vec2& c : piece->_poses) {
        if (!hasCell(c)) return;
    }
    for (const Vec2& c : piece->_poses) {
        cellRef(c) = piece;
        _map.setTileGidAt(c, piece->getValue());
    }
    piece->retain();
}

void CBoardNN::removeTile(CEntityNN* piece) {
    if (!piece || piece->_poses.empty() || tileAt(piece->_poses.front()) != piece) return;
    for (const Vec2& c : piece->_poses) {
        // Cells outside the map have no grid entry to clear.
        if (!hasCell(c)) continue;
        cellRef(c) = nullptr;
        _map.setTileGidAt(c, _map.getDefValue());
    }
    piece->release();
}

void CBoardNN::moveTileInstant(CEntityNN* piece, const Vec2& tpos) {
    if (!piece) return;
    board_detail::HoldRef hold(piece);
    removeTile(piece);
    piece->moveToInstant(tpos);
    // When the shifted cells do not all fit on the map, insertTile refuses and the piece stays out
    // of the grid.
    insertTile(piece);
}

void CBoardNN::moveTile(CEntityNN* piece, const Vec2& tpos, int steps, std::function<void()> done) {
    if (!piece) return;
    board_detail::HoldRef hold(piece);
    removeTile(piece);
    piece->moveTo(tpos, steps, std::move(done));
    insertTile(piece);
}

void CBoardNN::changeTileValue(CEntityNN* piece, int value) {
    if (!piece) return;
    piece->setValue(value);
    // The getter is read back after setValue, so an overriding piece decides what its cells show.
    for (const Vec2& c : piece->_poses) _map.setTileGidAt(c, piece->getValue());
}

void CBoardNN::removeAllTiles() {
    // A piece is removed at the first of its cells to be visited. Its other cells are empty by the
    // time the walk reaches them, so it is released once.
    eachTile([this](const Vec2&, CEntityNN* piece, int) {
        if (piece) {
            board_detail::HoldRef hold(piece);
            removeTile(piece);
            piece->removeFromParent();
        }
        return false;
    });
}

std::pair<bool, int> CBoardNN::dealHeavy(eDir dir) {
    bool moved = false;
    int maxSteps = 0;
    const Vec2 none(-1.f, -1.f);
    eachTile(
        [&](const Vec2& t, CEntityNN* piece, int) {
            if (!piece) return false;
            const FarthestPosInfo r = findFarthestPosition(t, dir, none);
            if (board_detail::sameCell(r.farthest, t)) return false;
            const int n = r.steps - 1;
            moveTile(piece, r.farthest, n, nullptr);
            if (n > maxSteps) maxSteps = n;
            moved = true;
            return false;
        },
        dir);
    return {moved, maxSteps};
}
