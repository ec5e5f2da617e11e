/*
 * Builds boards from a few numbers, fills their value grid and makes Vec2 printable for the map
 * tests. makeMap wraps its arguments in a MapCfgKernal through mapCfg and hands the caller a map
 * that is already set up, ready for fillRows.
 */
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "board/CMapAssisant.h"

namespace engine {
// Stands in namespace engine so that argument-dependent lookup finds it when gtest prints the
// cells of a failed comparison.
inline std::ostream& operator<<(std::ostream& os, const Vec2& v) {
    return os << "(" << v.x << "," << v.y << ")";
}
}  // namespace engine

namespace boardtest {

inline MapCfgKernal mapCfg(eMapType type, float cols, float rows, float tileW, float tileH,
                           bool eight = false) {
    MapCfgKernal cfg;
    cfg.mapSize = engine::Size(cols, rows);
    cfg.tileSize = engine::Size(tileW, tileH);
    cfg.mapType = type;
    cfg.eightDir = eight;
    return cfg;
}

inline std::unique_ptr<CMapAssisant> makeMap(const MapCfgKernal& cfg) {
    auto map = std::make_unique<CMapAssisant>();
    map->setUpWithUserMap(cfg);
    return map;
}

inline std::unique_ptr<CMapAssisant> makeMap(eMapType type, float cols, float rows, float tileW = 74,
                                             float tileH = 74, bool eight = false) {
    return makeMap(mapCfg(type, cols, rows, tileW, tileH, eight));
}

// Fills the value grid row by row from `values`.
inline void fillRows(CMapAssisant& map, const std::vector<std::vector<int>>& values) {
    // values[y][x] goes to cell (x, y). Rows may differ in length, and cells without an entry keep
    // their value.
    for (size_t y = 0; y < values.size(); ++y) {
        for (size_t x = 0; x < values[y].size(); ++x) {
            map.setTileGidAt(engine::Vec2(static_cast<float>(x), static_cast<float>(y)), values[y][x]);
        }
    }
}

using Cells = std::vector<engine::Vec2>;

}  // namespace boardtest
