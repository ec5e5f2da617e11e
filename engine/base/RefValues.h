#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

// Reference-counted boxes for plain values, for APIs that pass a Ref (notifications, user objects).
template <typename T>
class RefBox : public Ref {
public:
    static RefBox* create(const T& value) {
        auto* box = new RefBox(value);
        box->autorelease();
        return box;
    }
    const T& getValue() const { return _value; }
    void setValue(const T& value) { _value = value; }

private:
    explicit RefBox(const T& value) : _value(value) {}
    T _value;
};

using Integer = RefBox<int>;
using Float = RefBox<float>;
using Double = RefBox<double>;
using Bool = RefBox<bool>;
using String = RefBox<std::string>;

}  // namespace engine
