// Flood fill, path search and line search of the grid kernel on the block games' boards: a 10x10
// square board and the 9x9 hexagonal board (rows, 61 playable cells inside 20 wall cells).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>

#include "board/CMapAssisant.h"

// Heap allocations made while the benchmarks run, reported per iteration.
static std::atomic<long> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::Vec2;

constexpr int kWall = -3;
constexpr int kBlank = -1;

enum Board { kSquare10 = 0, kHex9 = 1 };

// Wall cells of the hexagonal board.
const int kHexWalls[][2] = {{0, 0}, {1, 0}, {7, 0}, {8, 0}, {0, 1}, {7, 1}, {8, 1}, {0, 2}, {8, 2}, {8, 3},
                            {8, 5}, {0, 6}, {8, 6}, {0, 7}, {7, 7}, {8, 7}, {0, 8}, {1, 8}, {7, 8}, {8, 8}};

std::unique_ptr<CMapAssisant> makeBoard(int kind) {
    MapCfgKernal cfg;
    cfg.defValue = kBlank;
    cfg.wallValue = kWall;
    if (kind == kSquare10) {
        cfg.mapSize = engine::Size(10, 10);
        cfg.tileSize = engine::Size(74, 74);
        cfg.mapType = MAP_SQUARE;
    } else {
        cfg.mapSize = engine::Size(9, 9);
        cfg.tileSize = engine::Size(70, 80.829f);
        cfg.mapType = MAP_HEX_ROWS;
    }
    auto map = std::make_unique<CMapAssisant>();
    map->setUpWithUserMap(cfg);
    if (kind == kHex9) {
        for (auto& w : kHexWalls) map->setTileGidAt(Vec2(w[0], w[1]), kWall);
    }
    return map;
}

// Every playable cell holds `value`.
void fill(CMapAssisant& map, int value) {
    const engine::Size sz = map.getMapSz();
    for (int y = 0; y < sz.height; ++y) {
        for (int x = 0; x < sz.width; ++x) {
            if (map.tileGidAt(Vec2(x, y)) != kWall) map.setTileGidAt(Vec2(x, y), value);
        }
    }
}

// Playable cells hold colours 1 to `colours` from a fixed seed, a quarter of them blank.
void scatter(CMapAssisant& map, int colours) {
    std::mt19937 rng(1234);
    const engine::Size sz = map.getMapSz();
    for (int y = 0; y < sz.height; ++y) {
        for (int x = 0; x < sz.width; ++x) {
            if (map.tileGidAt(Vec2(x, y)) == kWall) continue;
            int v = static_cast<int>(rng() % (colours + 2));
            map.setTileGidAt(Vec2(x, y), v > colours ? kBlank : v + 1);
        }
    }
}

const char* boardName(int kind) {
    return kind == kSquare10 ? "square10" : "hex9";
}

void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / state.iterations());
}

// Flood over the whole board (every playable cell equal).
void BM_FloodFillWhole(benchmark::State& state) {
    auto map = makeBoard(static_cast<int>(state.range(0)));
    fill(*map, 1);
    const std::vector<Vec2> none;
    auto same = [](int a, int b) { return a == b; };
    map->searchSameValuePos(Vec2(4, 4), none, same, false);  // warm the scratch buffers
    long before = g_allocations.load();
    for (auto _ : state) {
        auto r = map->searchSameValuePos(Vec2(4, 4), none, same, false);
        benchmark::DoNotOptimize(r.data());
    }
    reportAllocations(state, before);
    state.SetLabel(boardName(static_cast<int>(state.range(0))));
}

// Flood of one colour region from every cell of a scattered board (the hand check's pattern).
void BM_FloodFillRegions(benchmark::State& state) {
    auto map = makeBoard(static_cast<int>(state.range(0)));
    scatter(*map, 3);
    const std::vector<Vec2> none;
    auto same = [](int a, int b) { return a == b; };
    const engine::Size sz = map->getMapSz();
    map->searchSameValuePos(Vec2(0, 0), none, same, false);
    long before = g_allocations.load();
    for (auto _ : state) {
        size_t cells = 0;
        for (int y = 0; y < sz.height; ++y) {
            for (int x = 0; x < sz.width; ++x)
                cells += map->searchSameValuePos(Vec2(x, y), none, same, false).size();
        }
        benchmark::DoNotOptimize(cells);
    }
    reportAllocations(state, before);
    state.SetLabel(boardName(static_cast<int>(state.range(0))));
}

// Shortest path between opposite corners around a wall.
void BM_PathSearch(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    auto map = makeBoard(kind);
    fill(*map, 1);
    Vec2 from, to;
    if (kind == kSquare10) {
        for (int y = 0; y < 9; ++y) map->setTileGidAt(Vec2(5, y), 0);  // a wall open at the bottom
        from = Vec2(0, 0), to = Vec2(9, 0);
    } else {
        for (int y = 0; y < 7; ++y) map->setTileGidAt(Vec2(4, y), 0);
        from = Vec2(2, 0), to = Vec2(6, 0);
    }
    map->getPathToTpos(from, to);
    long before = g_allocations.load();
    for (auto _ : state) {
        auto path = map->getPathToTpos(from, to);
        benchmark::DoNotOptimize(path.data());
    }
    reportAllocations(state, before);
    state.SetLabel(boardName(kind));
}

// Every run of three or more equal colours on a scattered board; blank and wall cells break runs.
void BM_LineSearch(benchmark::State& state) {
    auto map = makeBoard(static_cast<int>(state.range(0)));
    scatter(*map, 2);
    const std::vector<int> breaks = {kBlank, kWall};
    const std::vector<int> wild = {};
    const std::vector<Vec2> none;
    auto runs = map->sameValueOnOneLine(3, breaks, false, none, wild);
    long before = g_allocations.load();
    for (auto _ : state) {
        auto r = map->sameValueOnOneLine(3, breaks, false, none, wild);
        benchmark::DoNotOptimize(r.data());
    }
    reportAllocations(state, before);
    state.counters["runs"] = static_cast<double>(runs.size());
    state.SetLabel(boardName(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_FloodFillWhole)->Arg(kSquare10)->Arg(kHex9);
BENCHMARK(BM_FloodFillRegions)->Arg(kSquare10)->Arg(kHex9);
BENCHMARK(BM_PathSearch)->Arg(kSquare10)->Arg(kHex9);
BENCHMARK(BM_LineSearch)->Arg(kSquare10)->Arg(kHex9);

BENCHMARK_MAIN();
