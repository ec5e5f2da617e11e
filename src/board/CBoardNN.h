#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardBase.h"
#include "json11/json11.hpp"

class CBoardNN;

// A piece covering one or more cells. The board writes it and its value into every cell it covers.
class CEntityNN : public engine::Node {
public:
    using Vec2 = engine::Vec2;

    virtual int getValue() const { return _value; }
    virtual void setValue(int value) { _value = value; }
    virtual CBoardNN* getCBoardNN() const { return _board; }
    virtual void setCBoardNN(CBoardNN* board) { _board = board; }
    virtual void setSpriteImg(std::string name);
    virtual engine::Sprite* getSprite() const { return _sprite; }
    // Moves the cells so that the lowest-left one lands on `tpos`, then puts the node at the mean of
    // the cells' centres.
    virtual void moveToInstant(const Vec2& tpos);
    // Moves the cells only; derived pieces animate the node and call `done`.
    virtual void moveTo(const Vec2& tpos, int steps, std::function<void()> done);
    // {"poses":[{"x":..,"y":..},..],"value":..}
    virtual json11::Json serialize();

    void setPosAndBoard(const Vec2& tpos, CBoardNN* board);
    void setPosAndBoard(const std::vector<Vec2>& poses, CBoardNN* board);
    // The leftmost column of the list and, in it, the lowest cell; (2^31, -1) for an empty list.
    static Vec2 getDLTpos(std::vector<Vec2> cells);
    // Shifts every cell so that the lowest-left one lands on `tpos`.
    void moveToTposes(const Vec2& tpos);
    Vec2 position(const Vec2& tpos, eTileAnchor anchor) const;
    // Mean of the anchors of the cells; (0, 0) for an empty list.
    Vec2 position(const std::vector<Vec2>& cells, eTileAnchor anchor) const;

    engine::Sprite* _sprite = nullptr;  // child of the piece
    std::vector<Vec2> _poses;           // covered cells; the first is the one removeTile checks
    int _value = 0;
    CBoardNN* _board = nullptr;  // not owned

protected:
    CEntityNN() = default;
    ~CEntityNN() override = default;
};

// Board of multi-cell pieces: a piece covering k cells stands in k grid entries and is retained once.
class CBoardNN : public BoardBase<CBoardNN, CEntityNN> {
public:
    // When the grid holds the piece at its first cell: empties and blanks every cell it covers and
    // releases it once. Otherwise nothing.
    virtual void removeTile(CEntityNN* piece);
    virtual void removeAllTiles();

    // Puts the piece into every cell it covers, writes its value there and retains it once. A piece
    // with no cells, or with a cell outside the map, is not inserted.
    void insertTile(CEntityNN* piece);
    void moveTileInstant(CEntityNN* piece, const Vec2& tpos);
    void moveTile(CEntityNN* piece, const Vec2& tpos, int steps, std::function<void()> done);
    void changeTileValue(CEntityNN* piece, int value);
    // Gravity toward `dir`; returns (moved, maxSteps).
    std::pair<bool, int> dealHeavy(eDir dir);

protected:
    CBoardNN() = default;
    ~CBoardNN() override = default;
};
