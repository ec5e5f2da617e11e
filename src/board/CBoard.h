#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/BoardBase.h"
#include "json11/json11.hpp"

class CBoard;

// A piece covering one cell. Derived pieces set their cell, board and value in their
// constructors (setPosAndBoard, setValue).
class CEntity : public engine::Node {
public:
    using Vec2 = engine::Vec2;

    virtual int getValue() const { return _value; }
    virtual void setValue(int value) { _value = value; }
    virtual CBoard* getCBoard() const { return _board; }
    virtual void setCBoard(CBoard* board) { _board = board; }
    // Changes the sprite's frame, or makes the sprite (a child at the piece's origin) on first use.
    virtual void setSpriteImg(std::string name);
    virtual engine::Sprite* getSprite() const { return _sprite; }
    // Records the cell and puts the node at its centre.
    virtual void moveToInstant(const Vec2& tpos);
    // Nothing here; derived pieces animate, record the new cell and call `done`.
    virtual void moveTo(const Vec2& tpos, int steps, std::function<void()> done);
    // {"pos":{"x":..,"y":..},"value":..}
    virtual json11::Json serialize();

    // Records the cell and the board; neither inserts the piece nor moves its node.
    void setPosAndBoard(const Vec2& tpos, CBoard* board);
    // Pixel position of an anchor of a cell on the owning board.
    Vec2 position(const Vec2& tpos, eTileAnchor anchor) const;

    engine::Sprite* _sprite = nullptr;  // child of the piece
    Vec2 _tpos;
    int _x = 0, _y = 0;  // _tpos truncated, written with it
    int _value = 0;
    CBoard* _board = nullptr;  // not owned

protected:
    CEntity() = default;
    ~CEntity() override = default;
};

struct HeavyResult {
    bool moved = false;
    int maxSteps = 0;
    std::vector<CEntity*> movedTiles;
};

// Board of single-cell pieces. Derived boards call, in order: initWithMapCfg, setGameLayer,
// autoScaleGameLayer; and empty the grid in their own destructors (pieces still in the grid are not
// released here).
class CBoard : public BoardBase<CBoard, CEntity> {
public:
    virtual void removeAllTiles();

    // Puts the piece at `tpos` (at its own cell when tpos.x is -1), writes its value into the value
    // grid and retains it. Whatever the cell held is overwritten. Ignored outside the map.
    void insertTile(CEntity* piece, Vec2 tpos);
    // When the grid holds this piece at its recorded cell: empties the cell, blanks its value and
    // releases the piece. Otherwise nothing.
    void removeTile(CEntity* piece);
    void moveTileInstant(CEntity* piece, const Vec2& tpos);
    // Grid and value grid change at once; the piece's moveTo animates and calls `done`.
    void moveTile(CEntity* piece, const Vec2& tpos, int steps, std::function<void()> done);
    // Sets the piece's value and mirrors it into the value grid at its recorded cell.
    void changeTileValue(CEntity* piece, int value);
    // Gravity toward `dir`: every piece falls to the farthest blank cell.
    HeavyResult dealHeavy(eDir dir);

protected:
    CBoard() = default;
    ~CBoard() override = default;
};
