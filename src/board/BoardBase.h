#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/CMapAssisant.h"
#include "engine/2d/Node.h"

namespace engine {
class Label;
class Sprite;
class SpriteBatchNode;
class Touch;
}  // namespace engine

// Result of the walk to the farthest free cell.
struct FarthestPosInfo {
    engine::Vec2 farthest;   // the last cell reached
    engine::Vec2 blockedAt;  // the cell at which the walk ended
    int steps = 0;           // cells moved + 1
};

// Every cell of a board, split by whether a piece stands there.
template <class Piece>
struct TBoardPosInfo {
    std::vector<engine::Vec2> allPos;
    std::vector<engine::Vec2> blankPos;
    std::vector<Piece*> tiles;  // entry i stands at tilePos[i]
    std::vector<engine::Vec2> tilePos;
};

// What the single-cell and the multi-cell boards share: a grid of pieces over one map geometry
// whose value grid mirrors the pieces' values. `Derived` supplies insertTile, removeTile,
// moveTile and moveTileInstant for its kind of piece.
//
// The grid holds one reference on every piece it holds. The board draws nothing itself: every
// sprite it makes goes into the game layer, whose node space is the board's pixel space.
template <class Derived, class Piece>
class BoardBase : public engine::Node {
public:
    using Vec2 = engine::Vec2;
    using BoardPosInfo = TBoardPosInfo<Piece>;
    using TileVisitor = FunctionRef<bool(const Vec2&, Piece*, int)>;

    void initWithMapCfg(const MapCfgKernal& cfg);
    void setGameLayer(engine::Node* layer, bool debugDraw, bool clearOnExit);
    // Scales the game layer to fit the map (plus margins) into the container: mode 1 by width,
    // mode 2 by height, otherwise the smaller of both.
    float autoScaleGameLayer(int mode, float margin);
    Vec2 position(const Vec2& tpos, eTileAnchor anchor) const { return _map.positionAtAnchor(tpos, anchor); }
    int tilesNum() const;
    // The piece at a cell; null outside the map.
    Piece* tileAt(const Vec2& tpos) const;
    Piece* tileAtDir(const Vec2& tpos, eDir dir) const { return tileAt(_map.tposAtTpos(tpos, dir)); }
    // True when the value grid holds the blank value there (values, not pieces).
    bool isBlankAt(const Vec2& tpos) const { return _map.tileGidAt(tpos) == _map.getDefValue(); }
    // The cell under the touch in the game layer's space (possibly off the map) and its piece.
    std::pair<Vec2, Piece*> touchAt(engine::Touch* touch) const;
    // Visits the cells in the travel order of `dir`; `fn(cell, piece or null, line)` returns true
    // to stop. The piece is read when its cell is visited.
    void eachTile(TileVisitor fn, eDir dir = DIR_LEFT, bool reverse = false, bool snake = false,
                  int firstLine = 0, bool startsOnly = false) const;
    void randomEachTile(FunctionRef<bool(const Vec2&, Piece*)> fn) const;

    // Background under the map at z -10: a sprite, or a nine-slice sprite sized to the map plus
    // margins. Null for an empty name.
    engine::Node* createBoardBk(const std::string& image, int rotation, bool nineSlice, float margin);
    // One sprite per cell without a piece, all in one batch over `batchImage`.
    engine::SpriteBatchNode* createBkSprites(const std::string& batchImage, const std::string& frameName,
                                             const std::function<void(engine::Sprite*, const Vec2&)>& fn,
                                             int z);
    // As createBkSprites, alternating frame names in a checkerboard; an empty name leaves the cell out.
    engine::SpriteBatchNode* createBkSpritesCross(
        const std::string& batchImage, const std::vector<std::string>& frameNames,
        const std::function<void(engine::Sprite*, const Vec2&, int)>& fn, int z);
    // A bitmap-font label at the cell's centre that moves by `offset` and then removes itself.
    void addFlowFntLabel(const std::string& text, const std::string& fontFile, const Vec2& tpos,
                         const std::function<void(engine::Label*)>& onCreated, float duration,
                         const Vec2& offset, int z);

    // --- whole-board operations
    // Walks from `start` in `dir` over blank cells; `stop` may be entered but not passed.
    FarthestPosInfo findFarthestPosition(Vec2 start, eDir dir, const Vec2& stop) const;
    // Slides whole lines: the start piece of each line in `moveDir` up to the first start, the rest
    // of its line by as many cells. Returns (moved, maxSteps).
    std::pair<bool, int> dealHeavy2(eDir dir, int firstLine, bool reverse, eDir moveDir);
    std::vector<Vec2> blankPosArr(bool shuffle, const std::vector<Vec2>& excluded) const;
    bool hasBlankPos() const;
    bool beAllBlankPos() const;
    // A random cell without a piece, or (-1, -1).
    Vec2 randomBlankPos() const;
    std::vector<Piece*> tilesArr(bool shuffle, const std::function<bool(Piece*)>& exclude) const;
    BoardPosInfo posInfo() const;
    // Cells by value in the value grid, each list in visiting order.
    std::map<int, std::vector<Vec2>> gidStatInfo(const std::vector<Vec2>& excluded) const;
    // Moves the pieces to shuffled cells: among the occupied cells, or anywhere on the map.
    void randomBoard(bool occupiedOnly, bool instant);

    // Fields.
    std::vector<std::vector<Piece*>> _tiles;  // [y][x]; null = no piece
    CMapAssisant _map;
    bool _clearLayerOnExit = false;
    engine::Node* _gameLayer = nullptr;  // not owned
    std::vector<eDir> _mapDirs;

protected:
    BoardBase() = default;
    ~BoardBase() override;

    Piece*& cellRef(const Vec2& tpos) {
        return _tiles[static_cast<size_t>(tpos.y)][static_cast<size_t>(tpos.x)];
    }
    bool hasCell(const Vec2& tpos) const;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};
