/*
 * Keeps single-cell pieces, the piece grid and the value grid in step while pieces are inserted,
 * moved, revalued and removed. A move is a removeTile followed by an insertTile, so the grid's
 * reference is given up and taken again, and a hold spans the gap. removeTile finds the piece
 * through its recorded cell, so it has to run before that cell changes.
 */
#include "board/CBoard.h"

#include "board/BoardBase.inl"

template class BoardBase<CBoard, CEntity>;

using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// CEntity

void CEntity::setSpriteImg(std::string name) {
    if (_sprite) {
        setSpriteU(_sprite, name);
        return;
    }
    _sprite = getSpriteU(name);
    if (_sprite) addChild(_sprite);
}

void CEntity::moveToInstant(const Vec2& tpos) {
    _tpos = tpos;
    _x = board_detail::truncToInt(tpos.x);
    _y = board_detail::truncToInt(tpos.y);
    setPosition(position(tpos, ANCHOR_CENTER));
}

void CEntity::moveTo(const Vec2&, int, std::function<void()>) {}

json11::Json CEntity::serialize() {
    return json11::Json::object{{"pos", json11::Json::object{{"x", _x}, {"y", _y}}}, {"value", getValue()}};
}

void CEntity::setPosAndBoard(const Vec2& tpos, CBoard* board) {
    _tpos = tpos;
    _x = board_detail::truncToInt(tpos.x);
    _y = board_detail::truncToInt(tpos.y);
    _board = board;
}

// Without a board the result is (0, 0).
Vec2 CEntity::position(const Vec2& tpos, eTileAnchor anchor) const {
    return _board ? _board->position(tpos, anchor) : Vec2();
}

// ---------------------------------------------------------------------------------------------
// CBoard

void CBoard::insertTile(CEntity* piece, Vec2 tpos) {
    if (!piece) return;
    if (tpos.x == -1.f) tpos = piece->_tpos;
    if (!hasCell(tpos)) return;
    cellRef(tpos) = piece;
    _map.setTileGidAt(tpos, piece->getValue());
    piece->retain();
}

void CBoard::removeTile(CEntity* piece) {
    // A piece that does not stand at its recorded cell is left alone, so release runs only for a
    // piece the grid holds.
    if (!piece || tileAt(piece->_tpos) != piece) return;
    cellRef(piece->_tpos) = nullptr;
    _map.setTileGidAt(piece->_tpos, _map.getDefValue());
    piece->release();
}

void CBoard::moveTileInstant(CEntity* piece, const Vec2& tpos) {
    if (!piece) return;
    board_detail::HoldRef hold(piece);
    removeTile(piece);
    piece->moveToInstant(tpos);
    insertTile(piece, tpos);
}

void CBoard::moveTile(CEntity* piece, const Vec2& tpos, int steps, std::function<void()> done) {
    if (!piece) return;
    board_detail::HoldRef hold(piece);
    removeTile(piece);
    // A derived moveTo must record the new cell: the grid entry is written at tpos regardless, and
    // a later removeTile would otherwise look at the old cell.
    piece->moveTo(tpos, steps, std::move(done));
    insertTile(piece, tpos);
}

void CBoard::changeTileValue(CEntity* piece, int value) {
    if (!piece) return;
    piece->setValue(value);
    _map.setTileGidAt(piece->_tpos, piece->getValue());
}

void CBoard::removeAllTiles() {
    eachTile([this](const Vec2&, CEntity* piece, int) {
        if (piece) {
            // removeTile may drop the last reference, and the piece is still needed for
            // removeFromParent.
            board_detail::HoldRef hold(piece);
            removeTile(piece);
            piece->removeFromParent();
        }
        return false;
    });
}

HeavyResult CBoard::dealHeavy(eDir dir) {
    HeavyResult result;
    const Vec2 none(-1.f, -1.f);
    // Visiting starts at the edge the pieces fall toward, so a front piece clears the way before
    // the one behind it is examined. In a column of four with pieces at y 0 and 2, DIR_DOWN moves
    // 2 to 3, then 0 to 2, and maxSteps is 2.
    eachTile(
        [&](const Vec2& t, CEntity* piece, int) {
            if (!piece) return false;
            const FarthestPosInfo r = findFarthestPosition(t, dir, none);
            if (board_detail::sameCell(r.farthest, t)) return false;
            const int n = r.steps - 1;
            moveTile(piece, r.farthest, n, nullptr);
            if (n > result.maxSteps) result.maxSteps = n;
            result.moved = true;
            result.movedTiles.push_back(piece);
            return false;
        },
        dir);
    return result;
}
