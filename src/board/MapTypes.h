#pragma once

// Vocabulary of the grid kernel: directions, tile anchors, map kinds.
//
// Tile positions are Vec2 holding whole numbers: x is the column (0 at the left), y the row (0 at the
// top, growing downward). Pixel positions have y growing upward.

// Directions. Operations that find no direction report -1, which is not an enumerator.
enum eDir : int {
    DIR_UP = 0,
    DIR_RIGHT = 1,
    DIR_DOWN = 2,
    DIR_LEFT = 3,
    DIR_UP_LEFT = 4,
    DIR_UP_RIGHT = 5,
    DIR_DOWN_LEFT = 6,
    DIR_DOWN_RIGHT = 7,
    DIR_NONE = 8,
    DIR_FAR = 9,
};

// No direction (not an enumerator; has no opposite).
constexpr eDir DIR_INVALID = static_cast<eDir>(-1);

// Opposite of every direction, indexed by eDir.
inline constexpr eDir gDirOp[10] = {DIR_DOWN,      DIR_LEFT,     DIR_UP,      DIR_RIGHT, DIR_DOWN_RIGHT,
                                    DIR_DOWN_LEFT, DIR_UP_RIGHT, DIR_UP_LEFT, DIR_NONE,  DIR_FAR};

// Anchor points of a tile; offsets in half tiles from its top-left corner (see anchorDeltaArr).
enum eTileAnchor : int {
    ANCHOR_TOP_LEFT = 0,
    ANCHOR_TOP_RIGHT = 1,
    ANCHOR_TOP_CENTER = 2,
    ANCHOR_BOTTOM_LEFT = 3,
    ANCHOR_BOTTOM_RIGHT = 4,
    ANCHOR_BOTTOM_CENTER = 5,
    ANCHOR_LEFT_CENTER = 6,
    ANCHOR_RIGHT_CENTER = 7,
    ANCHOR_CENTER = 8,
};

enum eMapType : int {
    MAP_SQUARE = 0,
    // Flat-topped hexagons in columns; odd columns sit half a tile lower, columns 3/4 tile apart.
    MAP_HEX_COLUMNS = 1,
    // Isometric diamonds.
    MAP_ISO = 2,
    // Pointy-topped hexagons in rows; odd rows sit half a tile further right, rows 3/4 tile apart.
    MAP_HEX_ROWS = 3,
};

// Polar vector: angle in degrees, counter-clockwise from the pixel x axis (y up), then length.
struct CVector {
    float angle = 0.f;
    float length = 0.f;
};

// Direction of a vector on a square grid, four or eight directions.
eDir dirFromVector(CVector v, bool eightDir);
