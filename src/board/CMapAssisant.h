#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "board/FunctionRef.h"
#include "board/MapTypes.h"
#include "engine/base/Types.h"

namespace engine {
class DrawNode;
class Node;
}  // namespace engine

// Set-up record of one map's geometry.
struct MapCfgKernal {
    engine::Size mapSize;   // in tiles: width = columns, height = rows
    engine::Size tileSize;  // in pixels
    int defValue = 0;       // value of a blank cell
    int wallValue = 0;      // not read by the geometry
    eMapType mapType = MAP_SQUARE;
    bool eightDir = false;       // square and isometric maps also use the diagonals
    engine::Vec2 mapOffset;      // pixel offset of the map's bottom-left corner
    engine::Size containerSize;  // area the map is centred in; width 0 means no centring
    engine::Vec2 anchorOffset;   // added to the centred offset
};

// Geometry of one tile map: kind, sizes, offset, value grid, passable values, travel order.
// Searches keep no state between calls; their scratch buffers are reused, so steady-state
// searches allocate only their results.
class CMapAssisant {
public:
    using Vec2 = engine::Vec2;
    using Size = engine::Size;
    using Edge = std::array<Vec2, 2>;
    using FloodResult = std::vector<std::pair<Vec2, int>>;

    // Direction and neighbour tables.
    static constexpr std::array<Vec2, 8> dirDeltaArr = {
        {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
    static constexpr std::array<Vec2, 4> dirDeltaArrHalf = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    static constexpr std::array<Vec2, 9> anchorDeltaArr = {
        {{0, 0}, {2, 0}, {1, 0}, {0, -2}, {2, -2}, {1, -2}, {0, -1}, {2, -1}, {1, -1}}};
    static constexpr std::array<Vec2, 8> isoDistances = {
        {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 2}, {2, 0}, {-2, 0}, {0, -2}}};
    static constexpr std::array<Vec2, 8> hexDistances = {
        {{0, 2}, {0, 0}, {0, -2}, {0, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};
    static constexpr std::array<Vec2, 8> hex2Distances = {
        {{0, 0}, {2, 0}, {0, 0}, {-2, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};
    static constexpr std::array<Vec2, 6> hexSearch0 = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}}};
    static constexpr std::array<Vec2, 6> hexSearch1 = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, 1}, {1, 1}}};
    static constexpr std::array<Vec2, 6> hex2Search0 = {
        {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {-1, 1}}};
    static constexpr std::array<Vec2, 6> hex2Search1 = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}}};
    static constexpr std::array<eDir, 2> hexC1 = {{DIR_DOWN_LEFT, DIR_DOWN_RIGHT}};
    static constexpr std::array<eDir, 2> hexC1A = {{DIR_LEFT, DIR_RIGHT}};
    static constexpr std::array<eDir, 2> hexC2 = {{DIR_UP_LEFT, DIR_UP_RIGHT}};
    static constexpr std::array<eDir, 2> hexC2A = {{DIR_LEFT, DIR_RIGHT}};
    static constexpr std::array<eDir, 2> hex2C1 = {{DIR_UP_RIGHT, DIR_DOWN_RIGHT}};
    static constexpr std::array<eDir, 2> hex2C1A = {{DIR_UP, DIR_DOWN}};
    static constexpr std::array<eDir, 2> hex2C2 = {{DIR_UP_LEFT, DIR_DOWN_LEFT}};
    static constexpr std::array<eDir, 2> hex2C2A = {{DIR_UP, DIR_DOWN}};
    static constexpr std::array<eDir, 8> deg2Dir = {
        {DIR_RIGHT, DIR_UP_RIGHT, DIR_UP, DIR_UP_LEFT, DIR_LEFT, DIR_DOWN_LEFT, DIR_DOWN, DIR_DOWN_RIGHT}};
    static constexpr std::array<eDir, 6> deg2DirHex = {
        {DIR_UP_RIGHT, DIR_UP, DIR_UP_LEFT, DIR_DOWN_LEFT, DIR_DOWN, DIR_DOWN_RIGHT}};
    static constexpr std::array<eDir, 6> deg2DirHex2 = {
        {DIR_RIGHT, DIR_UP_RIGHT, DIR_UP_LEFT, DIR_LEFT, DIR_DOWN_LEFT, DIR_DOWN_RIGHT}};

    // Debug drawing of the cell outlines.
    static constexpr engine::Color4F debugLayerColor = engine::Color4F(1.f, 0.f, 0.f, 1.f);
    static constexpr int debugLWidth = 2;

    CMapAssisant();
    CMapAssisant(const CMapAssisant&) = delete;
    CMapAssisant& operator=(const CMapAssisant&) = delete;

    virtual Size getMapSz() const { return _mapSz; }
    virtual void setMapSz(const Size& v) { _mapSz = v; }
    virtual Size getTileSz() const { return _tileSz; }
    virtual void setTileSz(const Size& v) { _tileSz = v; }
    virtual eMapType getMapOrientation() const { return _mapOrientation; }
    virtual void setMapOrientation(eMapType v) { _mapOrientation = v; }
    virtual Vec2 getMapOffset() const { return _mapOffset; }
    virtual void setMapOffset(const Vec2& v) { _mapOffset = v; }
    virtual Size getContainerSz() const { return _containerSz; }
    virtual void setContainerSz(const Size& v) { _containerSz = v; }
    virtual int getDefValue() const { return _defValue; }
    virtual void setDefValue(int v) { _defValue = v; }
    virtual int getMapWidthPx() const { return _mapWidthPx; }
    virtual void setMapWidthPx(int v) { _mapWidthPx = v; }
    virtual int getMapHeightPx() const { return _mapHeightPx; }
    virtual void setMapHeightPx(int v) { _mapHeightPx = v; }
    virtual const std::vector<std::vector<Vec2>>& getTravelDirMap() const { return _travelDirMap; }
    virtual void setTravelDirMap(const std::vector<std::vector<Vec2>>& v) { _travelDirMap = v; }
    virtual engine::DrawNode* getDebugLayer() const { return _debugLayer; }
    // Stores the node without taking a reference.
    virtual void setDebugLayer(engine::DrawNode* v) { _debugLayer = v; }
    virtual ~CMapAssisant();

    // --- set-up
    void setUpWithUserMap(const MapCfgKernal& cfg);
    void _initMap();
    void addDebugLayersTo(engine::Node* node);
    void _drawDebugLayer();
    // Writes the value grid to standard output, one line per row.
    void dumplayerInfo() const;

    // --- directions
    eDir dirFromVector(CVector v) const;
    // Direction in which `a` lies as seen from `b` (pixel points).
    eDir dirBetweenPos(const Vec2& a, const Vec2& b) const;
    // Direction of the step from `from` to `to`; DIR_FAR when not adjacent, -1 when none.
    eDir dirBetweenTpos(const Vec2& from, const Vec2& to) const;
    // Pixel offset (y up) between a tile's reference point and its neighbour's in `d`.
    Vec2 distanceByDir(eDir d) const;
    eDir dirFromDistance(const Vec2& p) const;
    eDir _dirConvertHex(const Vec2& tpos, eDir d, bool toStep) const;
    eDir _dirConvertHex2(const Vec2& tpos, eDir d, bool toStep) const;
    // The tile one step away in `d` (0 to 7); no bounds check. Any other `d` gives (-1, -1).
    Vec2 tposAtTpos(const Vec2& tpos, eDir d) const;
    std::vector<Vec2> getAroundTposesOffsetArr(const Vec2& tpos, bool eight) const;
    std::vector<eDir> getMapDirArr() const;

    // --- geometry
    // Pixel point of the tile's reference point (top-left corner of its bounding box).
    Vec2 positionAt(const Vec2& tpos) const;
    Vec2 positionAtAnchor(const Vec2& tpos, eTileAnchor anchor) const;
    // Tile under a pixel point; may lie outside the map.
    Vec2 tposAt(Vec2 p) const;
    bool beValidLoc(const Vec2& tpos) const {
        return tpos.x >= 0.f && tpos.x < _mapWf && tpos.y >= 0.f && tpos.y < _mapHf;
    }
    int indexFromLoc(const Vec2& tpos, int width) const { return static_cast<int>(tpos.y * width + tpos.x); }
    // Value at a cell; the default value outside the map.
    int tileGidAt(const Vec2& tpos) const { return beValidLoc(tpos) ? _gids[cellIndex(tpos)] : _defValue; }
    // Stores a value; ignored outside the map.
    void setTileGidAt(const Vec2& tpos, int value) {
        if (beValidLoc(tpos)) _gids[cellIndex(tpos)] = value;
    }
    int tileGidAtDir(const Vec2& tpos, eDir d) const { return tileGidAt(tposAtTpos(tpos, d)); }
    // True when the cell lies on the map and holds a passable value.
    bool canPassAt(const Vec2& tpos) const;
    std::pair<std::vector<eDir>, std::vector<Edge>> getValidDirsAndBoard(const Vec2& tpos) const;

    // --- traversal and searches
    void _buildTravelInfo();
    // Walks the lines of `dir` (0 to 7); `fn(cell, line)` returns true to stop.
    void travelAtDir(eDir dir, FunctionRef<bool(const Vec2&, int)> fn, bool reverse = false,
                     bool snake = false, int firstLine = 0, bool startsOnly = false) const;
    // Visits every cell once in shuffled order; `fn(cell)` returns true to stop.
    void travelRandom(FunctionRef<bool(const Vec2&)> fn) const;
    // Breadth-first flood from `start` over neighbours q with match(value(start), value(q)).
    FloodResult searchSameValuePos(const Vec2& start, const std::vector<Vec2>& excluded,
                                   FunctionRef<bool(int, int)> match, bool shuffle) const;
    void setPassTid(int value) { _passTids.assign(1, value); }
    // Shortest path over passable cells, without `from` and ending with `to`; empty when none.
    std::vector<Vec2> getPathToTpos(const Vec2& from, const Vec2& to) const;

    // --- line search
    std::vector<std::vector<Vec2>> sameValueOnOneLine(int minLen, const std::vector<int>& breakValues,
                                                      bool withDiagonals, const std::vector<Vec2>& excluded,
                                                      const std::vector<int>& wildValues) const;

protected:
    struct Span {
        const Vec2* data;
        int size;
        const Vec2* begin() const { return data; }
        const Vec2* end() const { return data + size; }
    };
    struct DirSpan {
        const eDir* data;
        int size;
    };
    // Reusable buffers of one running search; nested searches (from callbacks) take their own.
    struct Scratch {
        std::vector<uint32_t> marks;
        uint32_t stamp = 0;
        std::vector<Vec2> cells;
        std::vector<Vec2> line;
        std::vector<int> ints;
        bool busy = false;
    };
    class ScratchLease;

    int cellIndex(const Vec2& tpos) const {
        return static_cast<int>(tpos.y) * _mapW + static_cast<int>(tpos.x);
    }
    Span aroundOffsets(const Vec2& tpos, bool eight) const;
    DirSpan mapDirs() const;
    eDir squareDir(int g, bool eight) const;
    // Segments of the debug drawing.
    std::vector<Edge> debugSegments() const;

    Size _mapSz;
    Size _tileSz;
    eMapType _mapOrientation = MAP_SQUARE;
    Vec2 _mapOffset;
    bool _eightDir = false;
    Size _containerSz;
    Vec2 _anchorOffset;
    int _defValue = 0;
    std::vector<int> _gids;  // row-major, _mapH rows of _mapW values
    std::vector<int> _passTids;
    int _mapW = 0, _mapH = 0;
    int _tileW = 0, _tileH = 0;
    int _mapWidthPx = 0, _mapHeightPx = 0;
    std::vector<std::vector<Vec2>> _travelDirMap;
    engine::DrawNode* _debugLayer = nullptr;

private:
    float _mapWf = 0.f, _mapHf = 0.f;
    engine::DrawNode* _ownDebugLayer = nullptr;
    mutable std::vector<std::unique_ptr<Scratch>> _scratch;
};
