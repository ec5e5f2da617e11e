/*
 * Wraps a std::vector of object pointers and keeps reference counts in step with its contents: a
 * pointer added through the methods is retained, one removed is released, and a move or swap hands
 * references over without touching the counts. The methods that add an element skip null, which
 * lets the releasing ones call release() without a test. An object stored twice therefore holds
 * two references. Indexes are not checked, so callers must stay within size().
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <sys/types.h>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A vector of Ref-derived pointers that holds one reference to each element.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Only reserves room: size() is still 0 afterwards, so elements are added with pushBack(), not
    // by index.
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        for (auto& e : list) pushBack(e);
    }
    Vector(const Vector& o) : _data(o._data) { addRefForAll(); }
    // The references travel with the pointers, so no count changes. Clearing the source makes sure
    // that its destructor releases nothing that now belongs here.
    Vector(Vector&& o) noexcept : _data(std::move(o._data)) { o._data.clear(); }
    ~Vector() { clear(); }
    Vector& operator=(const Vector& o) {
        if (this != &o) {
            // The copy retains the new elements before the old ones are released, which happens
            // when it goes out of scope holding the former contents. An object that is in both
            // vectors keeps a reference throughout.
            Vector copy(o);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& o) noexcept {
        if (this != &o) {
            clear();
            _data = std::move(o._data);
            o._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(size_t n) { _data.reserve(n); }
    size_t capacity() const { return _data.capacity(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t max_size() const { return _data.max_size(); }

    // Index of `object`, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    T at(size_t index) const { return _data[index]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    bool contains(T object) const { return find(object) != _data.end(); }
    // Compares the pointers in order, not the objects behind them.
    bool equals(const Vector& o) const { return _data == o._data; }

    void pushBack(T object) {
        if (!object) return;
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        for (auto* o : other) pushBack(o);
    }
    void insert(size_t index, T object) {
        if (!object) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        if (_data.empty()) return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            // Each occurrence held its own reference, so each gets its own release: removing a
            // from [a, b, a] leaves [b] and releases a twice.
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }
    iterator erase(iterator position) {
        (*position)->release();
        return _data.erase(position);
    }
    iterator erase(size_t index) { return erase(_data.begin() + index); }
    void clear() {
        // The contents move to a local first, so a destructor run by release() that reaches back
        // to this vector finds it empty. The buffer goes with them, so an earlier reserve() has to
        // be repeated.
        std::vector<T> old;
        old.swap(_data);
        for (auto* o : old) o->release();
    }
    void replace(size_t index, T object) {
        if (!object) return;
        // Retaining first matters when the object already stands at this index: releasing first
        // could drop its last reference and destroy it.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }
    void swap(Vector& o) { _data.swap(o._data); }
    void swap(size_t i, size_t j) { std::swap(_data[i], _data[j]); }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    const std::vector<T>& data() const { return _data; }
    // Direct access for in-place sorting; the references are unchanged by reordering.
    std::vector<T>& mutableData() { return _data; }

private:
    void addRefForAll() {
        for (auto* o : _data) o->retain();
    }
    std::vector<T> _data;
};

}  // namespace engine
