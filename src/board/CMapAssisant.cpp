/*
 * Converts between cells, pixels and directions on square, isometric and two kinds of hexagonal
 * grid, and runs walks and searches over the value grid. setUpWithUserMap stores the configuration
 * and calls _initMap, which derives the integer sizes, the pixel offset and the border lists that
 * the other methods read, so set-up comes first. Rows count downward while pixel y grows upward,
 * so positionAt and tposAt both flip y. Line walks advance through tposAtTpos, whereas the flood
 * and path searches use the offset tables of aroundOffsets. Walks and searches borrow their
 * buffers through ScratchLease, which lets a callback start another walk.
 */
#include "board/CMapAssisant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>

#include "app/StartupTables.h"
#include "engine/2d/DrawNode.h"
#include "board/MapMath.h"

using board_detail::isOdd;
using board_detail::truncToInt;
using engine::Size;
using engine::Vec2;

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kRadToDeg = 57.29578f;

// Angle of `d` in degrees, [0, 360), from the arc tangent of y / x.
float angleOf(const Vec2& d) {
    // The zero vector has no direction, and y / x would be 0 / 0, so it is given the angle 0.
    if (d.x == 0.f && d.y == 0.f) return 0.f;
    // The arc tangent covers just -90 to 90 degrees, so the quadrant is restored from the signs.
    // (-1, 1) gives -45 + 180 = 135 and (1, -1) gives -45 + 360 = 315. With x 0 the quotient is
    // infinite, which yields 90 or, for negative y, 270.
    double t = std::atan(static_cast<double>(d.y / d.x));
    if (d.x < 0.f) {
        t += kPiD;
    } else if (d.y < 0.f) {
        t += 2 * kPiD;
    }
    return static_cast<float>(t) * kRadToDeg;
}

// Whole degrees folded into [0, 360).
int foldDegrees(float angle) {
    int a = truncToInt(angle);
    // The remainder of a negative number is negative in C++, hence the added 360: -30 becomes 330,
    // and 725 becomes 5.
    return (a % 360 + 360) % 360;
}

template <size_t N>
int indexOf(const std::array<eDir, N>& arr, eDir d) {
    for (size_t i = 0; i < N; ++i) {
        if (arr[i] == d) return static_cast<int>(i);
    }
    return -1;
}

// h and g are parallel tables: entry k of h is a hex direction and entry k of g is the grid step
// that carries it out. With toStep the function maps h to g and passes other directions through.
// In reverse, a grid step that is itself listed in h does not lead to a neighbour and gives
// DIR_FAR; one listed in g gives its h partner.
eDir convertPair(const std::array<eDir, 2>& h, const std::array<eDir, 2>& g, eDir d, bool toStep) {
    int k = indexOf(h, d);
    if (toStep) return k >= 0 ? g[k] : d;
    if (k >= 0) return DIR_FAR;
    k = indexOf(g, d);
    return k >= 0 ? h[k] : d;
}

bool contains(const std::vector<int>& values, int v) {
    for (int x : values) {
        if (x == v) return true;
    }
    return false;
}

bool contains(const std::vector<Vec2>& cells, const Vec2& c) {
    for (const Vec2& x : cells) {
        if (x.x == c.x && x.y == c.y) return true;
    }
    return false;
}

constexpr eDir kOrthoDirs[4] = {DIR_UP, DIR_RIGHT, DIR_DOWN, DIR_LEFT};
constexpr eDir kSquareDirs8[8] = {DIR_UP,      DIR_RIGHT,    DIR_DOWN,      DIR_LEFT,
                                  DIR_UP_LEFT, DIR_UP_RIGHT, DIR_DOWN_LEFT, DIR_DOWN_RIGHT};
constexpr eDir kHexColDirs[6] = {DIR_UP_LEFT, DIR_UP, DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_DOWN, DIR_DOWN_LEFT};
constexpr eDir kHexRowDirs[6] = {DIR_UP_RIGHT,  DIR_RIGHT, DIR_DOWN_RIGHT,
                                 DIR_DOWN_LEFT, DIR_LEFT,  DIR_UP_LEFT};

}  // namespace

// Free square rule.
eDir dirFromVector(CVector v, bool eightDir) {
    int g = foldDegrees(v.angle);
    // Adding half a sector centres the sectors on their directions. With eight, 350 becomes 12 and
    // falls into sector 0, while 23 becomes 45 and falls into sector 1. With four, the sectors are
    // 90 wide and select the even entries of the table: 60 becomes 105, sector 1, entry 2.
    if (eightDir) return CMapAssisant::deg2Dir[((g + 22) % 360) / 45];
    return CMapAssisant::deg2Dir[2 * (((g + 45) % 360) / 90)];
}

// ---------------------------------------------------------------------------------------------
// Scratch buffers

class CMapAssisant::ScratchLease {
public:
    // Takes the first buffer that is not busy and adds one when all are in use, so nested walks
    // work on separate buffers. The raw pointer stays valid when the pool grows, because each
    // buffer is its own heap object.
    explicit ScratchLease(const CMapAssisant& map) {
        for (auto& s : map._scratch) {
            if (!s->busy) {
                _s = s.get();
                break;
            }
        }
        if (!_s) {
            map._scratch.push_back(std::make_unique<Scratch>());
            _s = map._scratch.back().get();
        }
        _s->busy = true;
    }
    ~ScratchLease() { _s->busy = false; }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch* operator->() const { return _s; }

    // Starts an empty visited set over `cells` keys.
    void newMarks(int cells) {
        size_t n = cells > 0 ? static_cast<size_t>(cells) : 0;
        if (_s->marks.size() < n) {
            _s->marks.assign(n, 0);
            _s->stamp = 0;
        }
        // A cell is in the set when its mark equals the current stamp, so raising the stamp
        // empties the set without clearing the marks. If the stamp comes round to 0, the marks are
        // zeroed and counting restarts at 1; otherwise marks from old walks would match again.
        if (++_s->stamp == 0) {
            std::fill(_s->marks.begin(), _s->marks.end(), 0);
            _s->stamp = 1;
        }
    }
    bool marked(int key) const {
        // Keys outside the array read as unmarked, and mark ignores them.
        return key >= 0 && static_cast<size_t>(key) < _s->marks.size() && _s->marks[key] == _s->stamp;
    }
    void mark(int key) {
        if (key >= 0 && static_cast<size_t>(key) < _s->marks.size()) _s->marks[key] = _s->stamp;
    }

private:
    Scratch* _s = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Construction and set-up

CMapAssisant::CMapAssisant() {
    _ownDebugLayer = engine::DrawNode::create(static_cast<float>(debugLWidth));
    // This reference keeps the node alive while it has no parent; the destructor gives it back.
    if (_ownDebugLayer) _ownDebugLayer->retain();
    _debugLayer = _ownDebugLayer;
}

// Releases the node it created; a node given to setDebugLayer was never retained here.
CMapAssisant::~CMapAssisant() {
    if (_ownDebugLayer) {
        // Detaching comes before the release, since a parent would otherwise keep the node and go
        // on showing it after the map is gone.
        _ownDebugLayer->removeFromParent();
        _ownDebugLayer->release();
    }
}

void CMapAssisant::setUpWithUserMap(const MapCfgKernal& cfg) {
    _mapSz = cfg.mapSize;
    _tileSz = cfg.tileSize;
    _mapOrientation = cfg.mapType;
    _mapOffset = cfg.mapOffset;
    _eightDir = cfg.eightDir;
    _containerSz = cfg.containerSize;
    _anchorOffset = cfg.anchorOffset;
    _defValue = cfg.defValue;
    int w = std::max(0, truncToInt(cfg.mapSize.width));
    int h = std::max(0, truncToInt(cfg.mapSize.height));
    // The grid is refilled here because _initMap does so only when the cell count changes; a
    // second set-up of the same size would otherwise keep the old values. Negative sizes count as
    // 0 and give an empty grid.
    _gids.assign(static_cast<size_t>(w) * h, cfg.defValue);
    // After set-up, 1 is the one value that canPassAt and the path search accept.
    _passTids.assign(1, 1);
    _initMap();
}

void CMapAssisant::_initMap() {
    _mapW = std::max(0, truncToInt(_mapSz.width));
    _mapH = std::max(0, truncToInt(_mapSz.height));
    _mapWf = static_cast<float>(_mapW);
    _mapHf = static_cast<float>(_mapH);
    _tileW = truncToInt(_tileSz.width);
    _tileH = truncToInt(_tileSz.height);
    // The value grid always covers the map, whatever the sizes were changed to.
    if (_gids.size() != static_cast<size_t>(_mapW) * _mapH) {
        _gids.assign(static_cast<size_t>(_mapW) * _mapH, _defValue);
    }
    _mapWidthPx = _mapW * _tileW;
    _mapHeightPx = _mapH * _tileH;
    // Neighbouring hex columns overlap by a quarter of a tile, so each column after the first adds
    // three quarters. Four columns of width 40 give 160 - 120 / 4 = 130, which is 40 + 3 * 30. Row
    // maps shrink in height by the same rule.
    if (_mapOrientation == MAP_HEX_COLUMNS) {
        int t = _mapW * _tileW;
        _mapWidthPx = t - (t - _tileW) / 4;
    } else if (_mapOrientation == MAP_HEX_ROWS) {
        int u = _mapH * _tileH;
        _mapHeightPx = u - (u - _tileH) / 4;
    }
    // A container size replaces the configured offset with one that centres the map, shifted by
    // the anchor offset. A map 130 wide in a container of 200 starts at 35. Width 0 means no
    // container and leaves the configured offset in place.
    if (_containerSz.width != 0.f) {
        _mapOffset.x = (_containerSz.width - _mapWidthPx) * 0.5f + _anchorOffset.x;
        _mapOffset.y = (_containerSz.height - _mapHeightPx) * 0.5f + _anchorOffset.y;
    }
    // The border lists depend on the map size and the debug lines on the pixel size and offset, so
    // both steps come last.
    _buildTravelInfo();
    if (g_release == 0) _drawDebugLayer();
}

void CMapAssisant::addDebugLayersTo(engine::Node* node) {
    if (!node || !_debugLayer) return;
    // A node can have one parent at a time, so it is detached before being added elsewhere.
    if (_debugLayer->getParent()) _debugLayer->removeFromParent();
    node->addChild(_debugLayer);
}

std::vector<CMapAssisant::Edge> CMapAssisant::debugSegments() const {
    std::vector<Edge> segs;
    const int w = _tileW, h = _tileH;
    switch (_mapOrientation) {
        case MAP_SQUARE:
            // The loops include the upper bound, so the far border is drawn too: five rows need
            // six lines.
            for (int i = 0; i <= _mapH; ++i) {
                segs.push_back({positionAt(Vec2(0, i)), positionAt(Vec2(_mapW, i))});
            }
            for (int i = 0; i <= _mapW; ++i) {
                segs.push_back({positionAt(Vec2(i, 0)), positionAt(Vec2(i, _mapH))});
            }
            break;
        case MAP_ISO:
            for (int i = 0; i <= _mapH; ++i) {
                // positionAt gives the top-left corner of the diamond's bounding box. Half a tile
                // to the right is its top vertex; a full width right and half a height down is its
                // right vertex. This line therefore follows the upper right edges of row i, and
                // the loop below follows the upper left edges of column i.
                Vec2 a = positionAt(Vec2(0, i)), b = positionAt(Vec2(_mapW - 1, i));
                segs.push_back({Vec2(a.x + w / 2, a.y), Vec2(b.x + w, b.y - h / 2)});
            }
            for (int i = 0; i <= _mapW; ++i) {
                Vec2 a = positionAt(Vec2(i, 0)), b = positionAt(Vec2(i, _mapH - 1));
                segs.push_back({Vec2(a.x + w / 2, a.y), Vec2(b.x, b.y - h / 2)});
            }
            break;
        case MAP_HEX_COLUMNS:
        case MAP_HEX_ROWS:
            for (int y = 0; y < _mapH; ++y) {
                for (int x = 0; x < _mapW; ++x) {
                    // An edge shared by two cells is produced once for each of them.
                    auto edges = getValidDirsAndBoard(Vec2(x, y)).second;
                    segs.insert(segs.end(), edges.begin(), edges.end());
                }
            }
            break;
    }
    return segs;
}

void CMapAssisant::_drawDebugLayer() {
    if (!_debugLayer) return;
    // Clearing first keeps a repeated set-up from drawing over the previous map's lines.
    _debugLayer->clear();
    for (const Edge& e : debugSegments()) {
        _debugLayer->drawSegment(e[0], e[1], debugLWidth * 0.5f, debugLayerColor);
    }
}

void CMapAssisant::dumplayerInfo() const {
    for (int y = 0; y < _mapH; ++y) {
        // Values are stored row by row: on a map 5 wide, cell (2, 1) is entry 1 * 5 + 2 = 7.
        for (int x = 0; x < _mapW; ++x) std::printf("%d\t", _gids[static_cast<size_t>(y) * _mapW + x]);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// Directions

eDir CMapAssisant::squareDir(int g, bool eight) const {
    if (eight) return deg2Dir[((g + 22) % 360) / 45];
    return deg2Dir[2 * (((g + 45) % 360) / 90)];
}

eDir CMapAssisant::dirFromVector(CVector v) const {
    int g = foldDegrees(v.angle);
    switch (_mapOrientation) {
        case MAP_HEX_COLUMNS:
            // The column layout uses 60 degree sectors that begin at 0, so 75 falls into sector 1.
            // The row layout below turns them by 30, so that 340 becomes 10 and falls into sector
            // 0.
            return deg2DirHex[g / 60];
        case MAP_HEX_ROWS:
            return deg2DirHex2[((g + 30) % 360) / 60];
        case MAP_ISO: {
            float hw = static_cast<float>(_tileW / 2), hh = static_cast<float>(_tileH / 2);
            int r = 0;
            if (hw != 0.f || hh != 0.f) {
                // The angle is turned by the slope of the tile's edges, after which the square
                // rule applies. For a 64 x 32 tile the slope is atan(16 / 32), truncated to 26
                // degrees. A move along a row to the next x points to about 333 on screen and
                // becomes 359, which lies in the sector of entry 0.
                double t = std::atan(static_cast<double>(hh / hw));
                if (hw < 0.f) {
                    t += kPiD;
                } else if (hh < 0.f) {
                    t += 2 * kPiD;
                }
                r = truncToInt(static_cast<float>(t) * kRadToDeg);
            }
            g = ((g + r) % 360 + 360) % 360;
            return squareDir(g, _eightDir);
        }
        default:
            return squareDir(g, _eightDir);
    }
}

eDir CMapAssisant::dirBetweenPos(const Vec2& a, const Vec2& b) const {
    // The vector runs from b to a, so the result is the direction in which a lies as seen from b.
    // dirBetweenTpos subtracts the other way round.
    Vec2 d = a - b;
    return dirFromVector(CVector{angleOf(d), d.length()});
}

eDir CMapAssisant::dirBetweenTpos(const Vec2& from, const Vec2& to) const {
    int dx = truncToInt(to.x - from.x), dy = truncToInt(to.y - from.y);
    if (dx > 1 || dy > 1) return DIR_FAR;
    eDir result = DIR_INVALID;
    for (int i = 0; i < 8; ++i) {
        // The index in dirDeltaArr is the direction's enum value, so a match can be cast directly.
        if (dirDeltaArr[i].x == dx && dirDeltaArr[i].y == dy) {
            result = static_cast<eDir>(i);
            break;
        }
    }
    // On hex maps the meaning of a grid step depends on whether the starting column or row is odd,
    // so the step is translated relative to `from`.
    if (_mapOrientation == MAP_HEX_COLUMNS) return _dirConvertHex(from, result, false);
    if (_mapOrientation == MAP_HEX_ROWS) return _dirConvertHex2(from, result, false);
    return result;
}

Vec2 CMapAssisant::distanceByDir(eDir d) const {
    if (d < 0 || d > 7) return Vec2();
    const float w = static_cast<float>(_tileW), h = static_cast<float>(_tileH);
    switch (_mapOrientation) {
        case MAP_SQUARE:
            // dirDeltaArr counts rows downward and pixel y grows upward, hence the minus. The
            // tables used in the other cases are applied without a change of sign.
            return Vec2(w * dirDeltaArr[d].x, -(h * dirDeltaArr[d].y));
        case MAP_ISO:
            return Vec2(w * isoDistances[d].x * 0.5f, h * isoDistances[d].y * 0.5f);
        case MAP_HEX_COLUMNS:
            return Vec2(w * hexDistances[d].x * 3 * 0.25f, h * hexDistances[d].y * 0.5f);
        case MAP_HEX_ROWS:
            return Vec2(w * hex2Distances[d].x * 0.5f, h * hex2Distances[d].y * 3 * 0.25f);
        default:
            return Vec2();
    }
}

eDir CMapAssisant::dirFromDistance(const Vec2& p) const {
    const Vec2* table = nullptr;
    float ux = 0.f, uy = 0.f;
    switch (_mapOrientation) {
        case MAP_SQUARE:
            table = dirDeltaArr.data(), ux = _tileW, uy = _tileH;
            break;
        case MAP_ISO:
            table = isoDistances.data(), ux = _tileW / 2, uy = _tileH / 2;
            break;
        case MAP_HEX_COLUMNS:
            table = hexDistances.data(), ux = (3 * _tileW) / 4, uy = _tileH / 2;
            break;
        case MAP_HEX_ROWS:
            table = hex2Distances.data(), ux = _tileW / 2, uy = (3 * _tileH) / 4;
            break;
        default:
            return DIR_FAR;
    }
    Vec2 lo, hi;
    for (int i = 0; i < 8; ++i) {
        lo.x = std::min(lo.x, table[i].x), lo.y = std::min(lo.y, table[i].y);
        hi.x = std::max(hi.x, table[i].x), hi.y = std::max(hi.y, table[i].y);
    }
    // The distance is expressed in table units, rounded down and clamped to the table's range, so
    // a long vector counts as a single step. On a square map with tiles of 40, (100, 5) becomes
    // (2, 0) and is clamped to (1, 0). A pair that the table lacks ends in DIR_FAR.
    Vec2 v(std::floor(p.x / ux), std::floor(p.y / uy));
    v.x = v.x < lo.x ? lo.x : (v.x > hi.x ? hi.x : v.x);
    v.y = v.y < lo.y ? lo.y : (v.y > hi.y ? hi.y : v.y);
    for (int i = 0; i < 8; ++i) {
        if (table[i].x == v.x && table[i].y == v.y) return static_cast<eDir>(i);
    }
    return DIR_FAR;
}

eDir CMapAssisant::_dirConvertHex(const Vec2& tpos, eDir d, bool toStep) const {
    // Odd columns stand half a tile lower, so the same direction needs different steps. The lower
    // right neighbour of (2, 3) is (3, 3), whereas that of (3, 3) is (4, 4).
    if (isOdd(tpos.x)) return convertPair(hexC2, hexC2A, d, toStep);
    return convertPair(hexC1, hexC1A, d, toStep);
}

eDir CMapAssisant::_dirConvertHex2(const Vec2& tpos, eDir d, bool toStep) const {
    // On row maps it is the odd rows that are shifted, half a tile to the right, so y selects the
    // tables.
    if (isOdd(tpos.y)) return convertPair(hex2C2, hex2C2A, d, toStep);
    return convertPair(hex2C1, hex2C1A, d, toStep);
}

// Returns the neighbouring cell without checking that it is on the map; the walks rely on this, as
// they end at the first cell that beValidLoc refuses. An invalid direction gives (-1, -1).
Vec2 CMapAssisant::tposAtTpos(const Vec2& tpos, eDir d) const {
    if (d < 0 || d > 7) return Vec2(-1.f, -1.f);
    if (_mapOrientation == MAP_HEX_COLUMNS) {
        d = _dirConvertHex(tpos, d, true);
    } else if (_mapOrientation == MAP_HEX_ROWS) {
        d = _dirConvertHex2(tpos, d, true);
    }
    return tpos + dirDeltaArr[d];
}

// The span points into the offset tables and is no copy, so callers that reorder the offsets must
// copy them first. Hex maps have six neighbours whatever `eight` says; on the other maps either
// the argument or _eightDir is enough to add the diagonals.
CMapAssisant::Span CMapAssisant::aroundOffsets(const Vec2& tpos, bool eight) const {
    switch (_mapOrientation) {
        case MAP_HEX_COLUMNS:
            return isOdd(tpos.x) ? Span{hexSearch1.data(), 6} : Span{hexSearch0.data(), 6};
        case MAP_HEX_ROWS:
            return isOdd(tpos.y) ? Span{hex2Search1.data(), 6} : Span{hex2Search0.data(), 6};
        default:
            return (eight || _eightDir) ? Span{dirDeltaArr.data(), 8} : Span{dirDeltaArrHalf.data(), 4};
    }
}

std::vector<Vec2> CMapAssisant::getAroundTposesOffsetArr(const Vec2& tpos, bool eight) const {
    Span s = aroundOffsets(tpos, eight);
    return std::vector<Vec2>(s.begin(), s.end());
}

CMapAssisant::DirSpan CMapAssisant::mapDirs() const {
    switch (_mapOrientation) {
        case MAP_SQUARE:
        case MAP_ISO:
            return _eightDir ? DirSpan{kSquareDirs8, 8} : DirSpan{kOrthoDirs, 4};
        case MAP_HEX_COLUMNS:
            return DirSpan{kHexColDirs, 6};
        case MAP_HEX_ROWS:
            return DirSpan{kHexRowDirs, 6};
        default:
            return DirSpan{nullptr, 0};
    }
}

std::vector<eDir> CMapAssisant::getMapDirArr() const {
    DirSpan s = mapDirs();
    return std::vector<eDir>(s.data, s.data + s.size);
}

// ---------------------------------------------------------------------------------------------
// Geometry

Vec2 CMapAssisant::positionAt(const Vec2& t) const {
    // px and py locate the top-left corner of the tile's bounding box, with py measured down from
    // the map's top edge; the return flips it and adds the offset. With five rows of 40 x 40
    // square tiles and no offset, cell (1, 2) has px 40 and py 80 and lands at (40, 120).
    const int w = _tileW, h = _tileH;
    float px = 0.f, py = 0.f;
    switch (_mapOrientation) {
        case MAP_SQUARE:
            px = w * t.x, py = h * t.y;
            break;
        case MAP_ISO:
            // The -1 moves from the diamond's top vertex to the left side of its box. For a 64 x
            // 32 tile, cell (0, 0) has px -32 and its top vertex at 0.
            px = (t.x - t.y - 1) * w * 0.5f;
            py = (t.x + t.y) * h * 0.5f;
            break;
        case MAP_HEX_COLUMNS:
            // Columns start three quarters of a tile apart: with tiles 40 x 40, column 1 begins at
            // 30 and, being odd, 20 lower.
            px = static_cast<float>(static_cast<double>(t.x * w) * 3 * 0.25);
            py = h * t.y + (isOdd(t.x) ? h / 2 : 0);
            break;
        case MAP_HEX_ROWS:
            px = w * t.x + (isOdd(t.y) ? w / 2 : 0);
            py = static_cast<float>(static_cast<double>(t.y * h) * 3 * 0.25);
            break;
        default:
            break;
    }
    return Vec2(px + _mapOffset.x, (_mapHeightPx - py) + _mapOffset.y);
}

Vec2 CMapAssisant::positionAtAnchor(const Vec2& tpos, eTileAnchor anchor) const {
    Vec2 p = positionAt(tpos);
    if (anchor < 0 || anchor > 8) return p;
    // Anchors are given in half tiles from the top-left corner. The halves are whole numbers, so a
    // tile 41 wide is measured in steps of 20.
    return Vec2(p.x + (_tileW / 2) * anchorDeltaArr[anchor].x, p.y + (_tileH / 2) * anchorDeltaArr[anchor].y);
}

Vec2 CMapAssisant::tposAt(Vec2 p) const {
    // Undoes positionAt: X and Y run right and down from the map's top-left corner. The result is
    // not limited to the map, so callers have to check it.
    const float X = p.x - _mapOffset.x;
    const float Y = _mapHeightPx - (p.y - _mapOffset.y);
    const int w = _tileW, h = _tileH;
    switch (_mapOrientation) {
        case MAP_SQUARE:
            return Vec2(std::floor(X / w), std::floor(Y / h));
        case MAP_ISO: {
            // Along the two cell axes, x is b + a and y is b - a. With 64 x 32 tiles, X 32 and Y
            // 40 give a 0.5 and b 1.25, hence cell (1, 0).
            float a = X / w, b = Y / h;
            return Vec2(std::floor(b + a), std::floor(b - a));
        }
        case MAP_HEX_COLUMNS: {
            const int L = (3 * w) / 4, Q = w / 4;
            const float fN = std::floor(X / L);
            const int r = truncToInt(L * (X / L - fN));
            // Columns start every L pixels. Past the first quarter tile the strip belongs to
            // column fN alone, and the row follows once the half-tile drop of odd columns is taken
            // off.
            if (r >= Q) {
                const int s = isOdd(fN) ? h / 2 : 0;
                return Vec2(fN, std::floor((Y - s) / h));
            }
            // In the first quarter the slanted edges of column fN - 1 reach into the strip. One
            // candidate cell is taken from each column, with a reference point on its horizontal
            // centre line at the border of the slanted zone, and the nearer point wins. With tiles
            // 40 x 40, X 32 and Y 14 compare (0, 0), about 6 away, with (1, -1), about 16 away,
            // and give (0, 0). Equal truncated distances go to column fN.
            const float fS = std::floor(Y / h);
            const bool lower = truncToInt(h * (Y / h - fS)) > h / 2;
            const float nl = fN * L;
            Vec2 a, pa, b, pb;
            if (!isOdd(fN)) {
                a = Vec2(fN, fS), pa = Vec2(nl + Q, fS * h + h / 2);
                if (!lower) {
                    b = Vec2(fN - 1, fS - 1), pb = Vec2(nl, fS * h);
                } else {
                    b = Vec2(fN - 1, fS), pb = Vec2(nl, (fS + 1) * h);
                }
            } else if (!lower) {
                a = Vec2(fN, fS - 1), pa = Vec2(nl + Q, fS * h);
                b = Vec2(fN - 1, fS), pb = Vec2(nl, fS * h + h / 2);
            } else {
                a = Vec2(fN, fS), pa = Vec2(nl + Q, (fS + 1) * h);
                b = Vec2(fN - 1, fS), pb = Vec2(nl, fS * h + h / 2);
            }
            const Vec2 q(X, Y);
            return truncToInt(q.distance(pb)) < truncToInt(q.distance(pa)) ? b : a;
        }
        case MAP_HEX_ROWS: {
            const int L = (3 * h) / 4, Q = h / 4;
            const float fK = std::floor(Y / L);
            const int r = truncToInt(L * (Y / L - fK));
            // Same method as for columns with the axes exchanged: rows start every L pixels, and
            // the top quarter of a row is shared with the points of the row above. Odd rows have
            // their half-tile shift removed first, and ties go to row fK.
            if (r >= Q) {
                const int s = isOdd(fK) ? w / 2 : 0;
                return Vec2(std::floor((X - s) / w), fK);
            }
            const float fO = std::floor(X / w);
            const bool right = truncToInt(w * (X / w - fO)) > w / 2;
            const float kl = fK * L;
            Vec2 a, pa, b, pb;
            if (!isOdd(fK)) {
                a = Vec2(fO, fK), pa = Vec2(fO * w + w / 2, kl + Q);
                if (!right) {
                    b = Vec2(fO - 1, fK - 1), pb = Vec2(fO * w, kl);
                } else {
                    b = Vec2(fO, fK - 1), pb = Vec2((fO + 1) * w, kl);
                }
            } else if (!right) {
                a = Vec2(fO - 1, fK), pa = Vec2(fO * w, kl + Q);
                b = Vec2(fO, fK - 1), pb = Vec2(fO * w + w / 2, kl);
            } else {
                a = Vec2(fO, fK), pa = Vec2((fO + 1) * w, kl + Q);
                b = Vec2(fO, fK - 1), pb = Vec2(fO * w + w / 2, kl);
            }
            const Vec2 q(X, Y);
            return truncToInt(q.distance(pb)) < truncToInt(q.distance(pa)) ? b : a;
        }
        default:
            return Vec2();
    }
}

bool CMapAssisant::canPassAt(const Vec2& tpos) const {
    // The location is checked first because the cell index is meaningful only inside the map.
    return beValidLoc(tpos) && contains(_passTids, _gids[cellIndex(tpos)]);
}

std::pair<std::vector<eDir>, std::vector<CMapAssisant::Edge>> CMapAssisant::getValidDirsAndBoard(
    const Vec2& t) const {
    // The directions are those of the map type and are not reduced for border cells. Isometric
    // maps get no edges here; debugSegments draws them as long lines.
    std::pair<std::vector<eDir>, std::vector<Edge>> out(getMapDirArr(), {});
    const int w = _tileW, h = _tileH;
    switch (_mapOrientation) {
        case MAP_SQUARE: {
            Vec2 tl = positionAtAnchor(t, ANCHOR_TOP_LEFT), tr = positionAtAnchor(t, ANCHOR_TOP_RIGHT);
            Vec2 br = positionAtAnchor(t, ANCHOR_BOTTOM_RIGHT), bl = positionAtAnchor(t, ANCHOR_BOTTOM_LEFT);
            out.second = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};
            break;
        }
        case MAP_HEX_COLUMNS: {
            Vec2 p = positionAt(t);
            // Corners go clockwise from the left vertex, so consecutive pairs form the closed
            // outline. The flat top and bottom edges span from a quarter to three quarters of the
            // width.
            Vec2 l(p.x, p.y - h / 2), tl(p.x + w / 4, p.y), tr(p.x + (3 * w) / 4, p.y);
            Vec2 r(p.x + w, p.y - h / 2), br(p.x + (3 * w) / 4, p.y - h), bl(p.x + w / 4, p.y - h);
            out.second = {{l, tl}, {tl, tr}, {tr, r}, {r, br}, {br, bl}, {bl, l}};
            break;
        }
        case MAP_HEX_ROWS: {
            Vec2 p = positionAt(t);
            Vec2 top(p.x + w / 2, p.y), ur(p.x + w, p.y - h / 4), lr(p.x + w, p.y - (3 * h) / 4);
            Vec2 bottom(p.x + w / 2, p.y - h), ll(p.x, p.y - (3 * h) / 4), ul(p.x, p.y - h / 4);
            out.second = {{top, ur}, {ur, lr}, {lr, bottom}, {bottom, ll}, {ll, ul}, {ul, top}};
            break;
        }
        default:
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Traversal and searches

void CMapAssisant::_buildTravelInfo() {
    const int W = _mapW, H = _mapH;
    std::vector<Vec2> top, bottom, left, right;
    // A direction's list names the border cells where its lines begin; the lines then run in the
    // opposite direction. DIR_UP begins in row 0 and runs down.
    for (int x = W - 1; x >= 0; --x) top.emplace_back(x, 0);
    for (int x = 0; x < W; ++x) bottom.emplace_back(x, H - 1);
    for (int y = 0; y < H; ++y) left.emplace_back(0, y);
    for (int y = H - 1; y >= 0; --y) right.emplace_back(W - 1, y);
    auto joined = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
        std::vector<Vec2> r = a;
        // The first list ends in the corner where the second begins, so that cell is dropped from
        // the second. On a 3 x 2 map, DIR_UP_LEFT gets (2, 0), (1, 0), (0, 0), (0, 1).
        if (!b.empty()) r.insert(r.end(), b.begin() + 1, b.end());
        return r;
    };
    _travelDirMap.assign(8, {});
    _travelDirMap[DIR_UP] = top;
    _travelDirMap[DIR_RIGHT] = right;
    _travelDirMap[DIR_DOWN] = bottom;
    _travelDirMap[DIR_LEFT] = left;
    _travelDirMap[DIR_UP_LEFT] = joined(top, left);
    _travelDirMap[DIR_UP_RIGHT] = joined(right, top);
    _travelDirMap[DIR_DOWN_LEFT] = joined(left, bottom);
    _travelDirMap[DIR_DOWN_RIGHT] = joined(bottom, right);
}

// Walks lines from the border on the side of `dir` inward, so the cells nearest that border come
// first in each line; this is the order gravity needs. On a 3 x 3 map DIR_DOWN begins with (0, 2),
// (0, 1), (0, 0). With `snake`, the next line comes as (1, 0), (1, 1), (1, 2).
void CMapAssisant::travelAtDir(eDir dir, FunctionRef<bool(const Vec2&, int)> fn, bool reverse, bool snake,
                               int firstLine, bool startsOnly) const {
    if (dir < 0 || dir > 7 || static_cast<size_t>(dir) >= _travelDirMap.size()) return;
    ScratchLease s(*this);
    std::vector<Vec2>& starts = s->cells;
    std::vector<Vec2>& line = s->line;
    // Copied, because `reverse` must not disturb the stored list.
    starts.assign(_travelDirMap[dir].begin(), _travelDirMap[dir].end());
    if (reverse) std::reverse(starts.begin(), starts.end());
    const int W = _mapW;
    s.newMarks(W * _mapH);
    const eDir walk = gDirOp[dir];
    int lineIndex = 0;
    // firstLine skips starts, but the line numbers passed to fn still begin at 0.
    for (size_t i = firstLine > 0 ? static_cast<size_t>(firstLine) : 0; i < starts.size(); ++i) {
        const Vec2 start = starts[i];
        // A start that an earlier line passed through opens no line and uses no number. On a
        // column hex map, the line running down-left from (2, 0) passes (1, 0), which is itself a
        // start.
        if (beValidLoc(start) && s.marked(indexFromLoc(start, W))) continue;
        line.clear();
        for (Vec2 cur = start; beValidLoc(cur); cur = tposAtTpos(cur, walk)) {
            line.push_back(cur);
            if (startsOnly) break;
        }
        if (snake && (lineIndex & 1)) std::reverse(line.begin(), line.end());
        for (const Vec2& cell : line) {
            bool stop = fn(cell, lineIndex);
            s.mark(indexFromLoc(cell, W));
            if (stop) return;
        }
        ++lineIndex;
    }
}

void CMapAssisant::travelRandom(FunctionRef<bool(const Vec2&)> fn) const {
    ScratchLease s(*this);
    std::vector<Vec2>& cells = s->cells;
    cells.clear();
    for (int y = 0; y < _mapH; ++y) {
        for (int x = 0; x < _mapW; ++x) cells.emplace_back(x, y);
    }
    std::minstd_rand rng = board_detail::timeSeededRng();
    // The complete list is shuffled before visiting, so no cell comes up twice.
    std::shuffle(cells.begin(), cells.end(), rng);
    for (const Vec2& c : cells) {
        if (fn(c)) return;
    }
}

// Breadth-first flood from `start`, where match compares a candidate with the start's value and
// not with that of the cell it was reached from. The start is returned first with number 0 and is
// tested against neither match nor the excluded cells. The other numbers tell which expansion
// found the cell, not its distance: in a uniform 4 x 1 row started at (1, 0), cell (3, 0) gets 3
// if (0, 0) is expanded before (2, 0).
CMapAssisant::FloodResult CMapAssisant::searchSameValuePos(const Vec2& start,
                                                           const std::vector<Vec2>& excluded,
                                                           FunctionRef<bool(int, int)> match,
                                                           bool shuffle) const {
    ScratchLease s(*this);
    const int W = _mapW;
    s.newMarks(W * _mapH);
    const int sv = tileGidAt(start);
    // Found cells and their expansion numbers, in discovery order; the cells double as the queue.
    std::vector<Vec2>& cells = s->cells;
    std::vector<int>& found = s->ints;
    cells.assign(1, start);
    found.assign(1, 0);
    if (beValidLoc(start)) s.mark(indexFromLoc(start, W));
    int n = 0;
    for (size_t head = 0; head < cells.size(); ++head) {
        // A copy, since push_back below may move the vector's storage.
        const Vec2 cur = cells[head];
        Span offsets = aroundOffsets(cur, false);
        Vec2 shuffled[8];
        if (shuffle) {
            // The offsets are shuffled in a local array, which leaves the shared tables intact;
            // eight is the largest span.
            std::copy(offsets.begin(), offsets.end(), shuffled);
            std::minstd_rand rng = board_detail::timeSeededRng();
            std::shuffle(shuffled, shuffled + offsets.size, rng);
            offsets.data = shuffled;
        }
        ++n;
        for (const Vec2& o : offsets) {
            const Vec2 q = cur + o;
            if (!excluded.empty() && contains(excluded, q)) continue;
            if (!beValidLoc(q)) continue;
            const int key = cellIndex(q);
            if (!match(sv, _gids[key])) continue;
            if (s.marked(key)) continue;
            cells.push_back(q);
            found.push_back(n);
            // Marking on queueing, not on expansion, keeps a cell from being queued by two
            // neighbours.
            s.mark(key);
        }
    }
    FloodResult result;
    result.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) result.emplace_back(cells[i], found[i]);
    return result;
}

// Breadth-first search, so the path has the fewest steps. It leaves out `from` and ends with `to`;
// it is empty when both are the same cell or `to` cannot be reached. Entered cells, the target
// included, must hold a passable value, but the value under `from` is not checked.
std::vector<Vec2> CMapAssisant::getPathToTpos(const Vec2& from, const Vec2& to) const {
    ScratchLease s(*this);
    const int W = _mapW;
    s.newMarks(W * _mapH);
    std::vector<Vec2>& queue = s->cells;  // every queued cell, in queue order
    std::vector<int>& parent = s->ints;   // queue position of the cell it was reached from
    queue.clear();
    parent.clear();
    queue.push_back(from);
    parent.push_back(-1);
    if (beValidLoc(from)) s.mark(cellIndex(from));
    std::vector<Vec2> path;
    for (size_t head = 0; head < queue.size(); ++head) {
        const Vec2 cur = queue[head];
        if (cur.x == to.x && cur.y == to.y) {
            size_t length = 0;
            // The parent chain runs backward, so it is followed once to count and once to fill the
            // path from its end. For (0, 0) to (2, 0) in one row, the parents -1, 0, 1 give length
            // 2 and the path (1, 0), (2, 0). Index 0 is `from` and stops both loops.
            for (int i = static_cast<int>(head); i > 0; i = parent[i]) ++length;
            path.resize(length);
            for (int i = static_cast<int>(head); i > 0; i = parent[i]) path[--length] = queue[i];
            return path;
        }
        for (const Vec2& o : aroundOffsets(cur, false)) {
            const Vec2 q = cur + o;
            if (!beValidLoc(q)) continue;
            const int key = cellIndex(q);
            if (!contains(_passTids, _gids[key]) || s.marked(key)) continue;
            s.mark(key);
            queue.push_back(q);
            parent.push_back(static_cast<int>(head));
        }
    }
    return path;
}

// ---------------------------------------------------------------------------------------------
// Line search

std::vector<std::vector<Vec2>> CMapAssisant::sameValueOnOneLine(int minLen,
                                                                const std::vector<int>& breakValues,
                                                                bool withDiagonals,
                                                                const std::vector<Vec2>& excluded,
                                                                const std::vector<int>& wildValues) const {
    constexpr int kNoValue = -9999;
    // At least 1, so an empty run is not reported.
    const size_t need = static_cast<size_t>(std::max(1, minLen));
    std::vector<std::vector<Vec2>> runs;
    ScratchLease s(*this);
    std::vector<Vec2>& run = s->line;

    eDir scans[4];
    int scanCount = 0;
    if (_mapOrientation == MAP_HEX_COLUMNS) {
        // One direction per axis is enough, as scanning the opposite one would report the same
        // runs again.
        scans[0] = DIR_DOWN, scans[1] = DIR_UP_RIGHT, scans[2] = DIR_DOWN_RIGHT, scanCount = 3;
    } else if (_mapOrientation == MAP_HEX_ROWS) {
        scans[0] = DIR_RIGHT, scans[1] = DIR_UP_RIGHT, scans[2] = DIR_DOWN_RIGHT, scanCount = 3;
    } else {
        scans[0] = DIR_DOWN, scans[1] = DIR_LEFT, scanCount = 2;
        if (withDiagonals || _eightDir) scans[2] = DIR_UP_LEFT, scans[3] = DIR_DOWN_LEFT, scanCount = 4;
    }
    auto report = [&]() {
        if (run.size() >= need) runs.emplace_back(run.begin(), run.end());
    };

    for (int si = 0; si < scanCount; ++si) {
        const eDir d = scans[si];
        if (static_cast<size_t>(d) >= _travelDirMap.size()) continue;
        const eDir walk = gDirOp[d];
        const std::vector<Vec2>& starts = _travelDirMap[d];
        for (const Vec2& start : starts) {
            run.clear();
            int ref = kNoValue;
            Vec2 cur = start;
            while (true) {
                if (!beValidLoc(cur)) {
                    report();
                    break;
                }
                const int v = _gids[cellIndex(cur)];
                // Excluded cells and break values close the current run and belong to none.
                if ((!excluded.empty() && contains(excluded, cur)) || contains(breakValues, v)) {
                    report();
                    run.clear();
                    ref = kNoValue;
                } else if (contains(wildValues, v)) {
                    // A wild cell joins without changing ref, so the run keeps its value across
                    // it.
                    run.push_back(cur);
                } else if (v == ref || contains(wildValues, ref)) {
                    run.push_back(cur);
                    ref = v;
                } else if (run.size() >= need) {
                    // The finished run is long enough to report, and the new one starts at the
                    // cell that differs.
                    report();
                    run.assign(1, cur);
                    ref = v;
                } else {
                    ref = v;
                    // Wild cells right before the change open the new run.
                    for (Vec2 back = tposAtTpos(cur, d); beValidLoc(back); back = tposAtTpos(back, d)) {
                        const int bv = _gids[cellIndex(back)];
                        if (!contains(wildValues, bv)) break;
                        cur = back;
                        ref = bv;
                    }
                    run.assign(1, cur);
                }
                cur = tposAtTpos(cur, walk);
            }
        }
    }
    return runs;
}
