// Member definitions of BoardBase; included by the .cpp files that instantiate it.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "board/BoardBase.h"
#include "foundation/NodeHelpers.h"
#include "board/MapMath.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Touch.h"
#include "engine/ui/Scale9Sprite.h"

namespace board_detail {

inline bool sameCell(const engine::Vec2& a, const engine::Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

inline bool listed(const std::vector<engine::Vec2>& cells, const engine::Vec2& c) {
    for (const auto& x : cells) {
        if (sameCell(x, c)) return true;
    }
    return false;
}

// Keeps a piece alive while the grid drops and takes it back.
class HoldRef {
public:
    explicit HoldRef(engine::Ref* r) : _r(r) {
        if (_r) _r->retain();
    }
    ~HoldRef() {
        if (_r) _r->release();
    }
    HoldRef(const HoldRef&) = delete;
    HoldRef& operator=(const HoldRef&) = delete;

private:
    engine::Ref* _r;
};

}  // namespace board_detail

template <class D, class P>
BoardBase<D, P>::~BoardBase() {
    _map.dumplayerInfo();
    if (_clearLayerOnExit && _gameLayer) _gameLayer->removeAllChildren();
}

template <class D, class P>
void BoardBase<D, P>::initWithMapCfg(const MapCfgKernal& cfg) {
    _map.setUpWithUserMap(cfg);
    _mapDirs = _map.getMapDirArr();
    const size_t w = static_cast<size_t>(std::max(0, board_detail::truncToInt(cfg.mapSize.width)));
    const size_t h = static_cast<size_t>(std::max(0, board_detail::truncToInt(cfg.mapSize.height)));
    _tiles.assign(h, std::vector<P*>(w, nullptr));
}

template <class D, class P>
void BoardBase<D, P>::setGameLayer(engine::Node* layer, bool debugDraw, bool clearOnExit) {
    _gameLayer = layer;
    if (debugDraw && layer) {
        _map.addDebugLayersTo(layer);
        debugDrawLayer(layer, engine::Color4F(0.f, 1.f, 0.f, 1.f));
    }
    _clearLayerOnExit = clearOnExit;
}

template <class D, class P>
float BoardBase<D, P>::autoScaleGameLayer(int mode, float margin) {
    const engine::Size container = _map.getContainerSz();
    const float sx = container.width / (_map.getMapWidthPx() + 2 * margin);
    const float sy = container.height / (_map.getMapHeightPx() + 2 * margin);
    float scale = mode == 1 ? sx : (mode == 2 ? sy : (sy < sx ? sy : sx));
    if (_gameLayer) _gameLayer->setScale(scale);
    return scale;
}

template <class D, class P>
int BoardBase<D, P>::tilesNum() const {
    const engine::Size sz = _map.getMapSz();
    return board_detail::truncToInt(sz.width * sz.height);
}

template <class D, class P>
bool BoardBase<D, P>::hasCell(const Vec2& tpos) const {
    if (!_map.beValidLoc(tpos)) return false;
    const size_t y = static_cast<size_t>(tpos.y), x = static_cast<size_t>(tpos.x);
    return y < _tiles.size() && x < _tiles[y].size();
}

template <class D, class P>
P* BoardBase<D, P>::tileAt(const Vec2& tpos) const {
    if (!hasCell(tpos)) return nullptr;
    return _tiles[static_cast<size_t>(tpos.y)][static_cast<size_t>(tpos.x)];
}

template <class D, class P>
std::pair<engine::Vec2, P*> BoardBase<D, P>::touchAt(engine::Touch* touch) const {
    if (!touch) return {Vec2(-1.f, -1.f), nullptr};
    const Vec2 p = _gameLayer ? _gameLayer->convertTouchToNodeSpace(touch) : touch->getLocation();
    const Vec2 t = _map.tposAt(p);
    return {t, tileAt(t)};
}

template <class D, class P>
void BoardBase<D, P>::eachTile(TileVisitor fn, eDir dir, bool reverse, bool snake, int firstLine,
                               bool startsOnly) const {
    _map.travelAtDir(
        dir, [&](const Vec2& t, int line) { return fn(t, tileAt(t), line); }, reverse, snake, firstLine,
        startsOnly);
}

template <class D, class P>
void BoardBase<D, P>::randomEachTile(FunctionRef<bool(const Vec2&, P*)> fn) const {
    _map.travelRandom([&](const Vec2& t) { return fn(t, tileAt(t)); });
}

template <class D, class P>
engine::Node* BoardBase<D, P>::createBoardBk(const std::string& image, int rotation, bool nineSlice,
                                             float margin) {
    if (image.empty()) return nullptr;
    const Vec2 centre(_map.getMapOffset().x + _map.getMapWidthPx() / 2,
                      _map.getMapOffset().y + _map.getMapHeightPx() / 2);
    engine::Node* bk = nullptr;
    if (nineSlice) {
        engine::ui::Scale9Sprite* nine = engine::ui::Scale9Sprite::createWithSpriteFrameName(image);
        if (nine) {
            nine->setPreferredSize(
                engine::Size(_map.getMapWidthPx() + 2 * margin, _map.getMapHeightPx() + 2 * margin));
        }
        bk = nine;
    } else {
        bk = getSpriteU(image);
    }
    if (!bk) return nullptr;
    bk->setRotation(static_cast<float>(rotation));
    bk->setPosition(centre);
    if (_gameLayer) _gameLayer->addChild(bk, -10);
    return bk;
}

template <class D, class P>
void BoardBase<D, P>::addFlowFntLabel(const std::string& text, const std::string& fontFile, const Vec2& tpos,
                                      const std::function<void(engine::Label*)>& onCreated, float duration,
                                      const Vec2& offset, int z) {
    engine::Label* label =
        engine::Label::createWithBMFont(fontFile, text, engine::TextHAlignment::LEFT, 0, Vec2());
    if (!label) return;
    label->setPosition(position(tpos, ANCHOR_CENTER));
    if (_gameLayer) _gameLayer->addChild(label, z);
    if (onCreated) onCreated(label);
    label->runAction(engine::Sequence::create(engine::MoveBy::create(duration, offset),
                                              engine::RemoveSelf::create(), nullptr));
}

template <class D, class P>
engine::SpriteBatchNode* BoardBase<D, P>::createBkSprites(
    const std::string& batchImage, const std::string& frameName,
    const std::function<void(engine::Sprite*, const Vec2&)>& fn, int z) {
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(batchImage, 29);
    if (!batch) return nullptr;
    if (_gameLayer) _gameLayer->addChild(batch, z);
    eachTile([&](const Vec2& t, P* piece, int) {
        if (piece) return false;
        engine::Sprite* sprite = getSpriteU(frameName);
        if (!sprite) return false;
        sprite->setPosition(position(t, ANCHOR_CENTER));
        batch->addChild(sprite);
        if (fn) fn(sprite, t);
        return false;
    });
    return batch;
}

template <class D, class P>
engine::SpriteBatchNode* BoardBase<D, P>::createBkSpritesCross(
    const std::string& batchImage, const std::vector<std::string>& frameNames,
    const std::function<void(engine::Sprite*, const Vec2&, int)>& fn, int z) {
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(batchImage, 29);
    if (!batch) return nullptr;
    if (_gameLayer) _gameLayer->addChild(batch, z);
    eachTile([&](const Vec2& t, P* piece, int) {
        if (piece) return false;
        const int k = ((board_detail::truncToInt(t.x) % 2) + (board_detail::truncToInt(t.y) % 2)) % 2;
        if (k < 0 || static_cast<size_t>(k) >= frameNames.size() || frameNames[k].empty()) return false;
        engine::Sprite* sprite = getSpriteU(frameNames[k]);
        if (!sprite) return false;
        sprite->setPosition(position(t, ANCHOR_CENTER));
        batch->addChild(sprite);
        if (fn) fn(sprite, t, k);
        return false;
    });
    return batch;
}

// ---------------------------------------------------------------------------------------------
// Whole-board operations

template <class D, class P>
FarthestPosInfo BoardBase<D, P>::findFarthestPosition(Vec2 start, eDir dir, const Vec2& stop) const {
    Vec2 cur = start;
    int steps = 0;
    while (true) {
        ++steps;
        if (board_detail::sameCell(cur, stop)) return {cur, cur, steps};
        const Vec2 next = _map.tposAtTpos(cur, dir);
        if (!_map.beValidLoc(next) || !isBlankAt(next)) return {cur, next, steps};
        cur = next;
    }
}

template <class D, class P>
std::pair<bool, int> BoardBase<D, P>::dealHeavy2(eDir dir, int firstLine, bool reverse, eDir moveDir) {
    const Vec2 none(-1.f, -1.f);
    Vec2 first = none;
    bool moved = false;
    int maxSteps = 0;
    const eDir walk = (dir >= 0 && dir <= 7) ? gDirOp[dir] : DIR_NONE;
    eachTile(
        [&](const Vec2& start, P* piece, int) {
            if (board_detail::sameCell(first, none)) first = start;
            if (!piece || board_detail::sameCell(start, first)) return false;
            const FarthestPosInfo r = findFarthestPosition(start, moveDir, first);
            if (board_detail::sameCell(r.farthest, start)) return false;
            const int n = r.steps - 1;
            self().moveTile(piece, r.farthest, n, nullptr);
            // The rest of the line follows by as many cells.
            for (Vec2 c = _map.tposAtTpos(start, walk); _map.beValidLoc(c); c = _map.tposAtTpos(c, walk)) {
                P* other = tileAt(c);
                if (!other) continue;
                Vec2 target = c;
                for (int i = 0; i < n; ++i) target = _map.tposAtTpos(target, moveDir);
                self().moveTile(other, target, n, nullptr);
            }
            moved = true;
            maxSteps = std::max(maxSteps, n);
            return false;
        },
        dir, reverse, false, firstLine, true);
    return {moved, maxSteps};
}

template <class D, class P>
std::vector<engine::Vec2> BoardBase<D, P>::blankPosArr(bool shuffle,
                                                       const std::vector<Vec2>& excluded) const {
    std::vector<Vec2> cells;
    eachTile([&](const Vec2& t, P* piece, int) {
        if (!piece && !board_detail::listed(excluded, t)) cells.push_back(t);
        return false;
    });
    if (shuffle) board_detail::shuffleWithTimeSeed(cells);
    return cells;
}

template <class D, class P>
bool BoardBase<D, P>::hasBlankPos() const {
    bool found = false;
    eachTile([&](const Vec2&, P* piece, int) { return found = (piece == nullptr); });
    return found;
}

template <class D, class P>
bool BoardBase<D, P>::beAllBlankPos() const {
    int blanks = 0;
    eachTile([&](const Vec2&, P* piece, int) {
        if (!piece) ++blanks;
        return false;
    });
    return blanks == tilesNum();
}

template <class D, class P>
engine::Vec2 BoardBase<D, P>::randomBlankPos() const {
    const std::vector<Vec2> cells = blankPosArr(false, {});
    if (cells.empty()) return Vec2(-1.f, -1.f);
    return cells[arc4random() % cells.size()];
}

template <class D, class P>
std::vector<P*> BoardBase<D, P>::tilesArr(bool shuffle, const std::function<bool(P*)>& exclude) const {
    std::vector<P*> pieces;
    eachTile([&](const Vec2&, P* piece, int) {
        if (piece && !(exclude && exclude(piece))) pieces.push_back(piece);
        return false;
    });
    if (shuffle) board_detail::shuffleWithTimeSeed(pieces);
    return pieces;
}

template <class D, class P>
typename BoardBase<D, P>::BoardPosInfo BoardBase<D, P>::posInfo() const {
    BoardPosInfo info;
    eachTile([&](const Vec2& t, P* piece, int) {
        info.allPos.push_back(t);
        if (piece) {
            info.tiles.push_back(piece);
            info.tilePos.push_back(t);
        } else {
            info.blankPos.push_back(t);
        }
        return false;
    });
    return info;
}

template <class D, class P>
std::map<int, std::vector<engine::Vec2>> BoardBase<D, P>::gidStatInfo(
    const std::vector<Vec2>& excluded) const {
    std::map<int, std::vector<Vec2>> stat;
    eachTile([&](const Vec2& t, P*, int) {
        if (!board_detail::listed(excluded, t)) stat[_map.tileGidAt(t)].push_back(t);
        return false;
    });
    return stat;
}

template <class D, class P>
void BoardBase<D, P>::randomBoard(bool occupiedOnly, bool instant) {
    BoardPosInfo info = posInfo();
    std::vector<Vec2> targets = occupiedOnly ? info.tilePos : info.allPos;
    board_detail::shuffleWithTimeSeed(targets);
    const size_t n = std::min(info.tiles.size(), targets.size());
    // Every piece leaves the grid first: a piece moving onto a cell whose own piece has not moved yet
    // then no longer overwrites a piece that the grid still holds a reference on.
    for (size_t i = 0; i < n; ++i) info.tiles[i]->retain();
    for (size_t i = 0; i < n; ++i) self().removeTile(info.tiles[i]);
    for (size_t i = 0; i < n; ++i) {
        if (instant) {
            self().moveTileInstant(info.tiles[i], targets[i]);
        } else {
            self().moveTile(info.tiles[i], targets[i], 1, nullptr);
        }
    }
    for (size_t i = 0; i < n; ++i) info.tiles[i]->release();
    _map.dumplayerInfo();
}
