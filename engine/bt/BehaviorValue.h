#pragma once

#include <string>
#include <type_traits>

namespace engine {
namespace bt {

// Result of a tree node, a tree step or an action. The numbers are part of the interface.
enum class Status { INVALID = 0, SUCCESS = 1, FAILURE = 2, RUNNING = 3 };

enum class ValueType { VOID, BOOL, INT, FLOAT, STRING, STATUS };

const char* valueTypeName(ValueType type);

// A typed value passed between trees and agents.
class Value {
public:
    Value() = default;
    Value(bool v) : _type(ValueType::BOOL), _bool(v) {}
    Value(int v) : _type(ValueType::INT), _int(v) {}
    Value(float v) : _type(ValueType::FLOAT), _float(v) {}
    Value(double v) : _type(ValueType::FLOAT), _float(static_cast<float>(v)) {}
    Value(const char* v) : _type(ValueType::STRING), _string(v ? v : "") {}
    Value(const std::string& v) : _type(ValueType::STRING), _string(v) {}
    Value(Status v) : _type(ValueType::STATUS), _status(v) {}

    ValueType type() const { return _type; }
    bool isNumber() const { return _type == ValueType::INT || _type == ValueType::FLOAT; }

    bool asBool() const { return _type == ValueType::BOOL ? _bool : false; }
    // Numbers convert into each other (float to int truncates).
    int asInt() const {
        return _type == ValueType::INT ? _int : _type == ValueType::FLOAT ? static_cast<int>(_float) : 0;
    }
    float asFloat() const {
        return _type == ValueType::FLOAT ? _float : _type == ValueType::INT ? static_cast<float>(_int) : 0.f;
    }
    const std::string& asString() const { return _string; }
    Status asStatus() const { return _type == ValueType::STATUS ? _status : Status::INVALID; }

    // This value as `target` (numbers convert); false when the types do not fit.
    bool convertTo(ValueType target, Value* out) const;
    // Text for log lines and tests.
    std::string toString() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    ValueType _type = ValueType::VOID;
    bool _bool = false;
    int _int = 0;
    float _float = 0.f;
    Status _status = Status::INVALID;
    std::string _string;
};

// C++ types that agent members may use, and their value types.
template <class T, class Enable = void>
struct ValueTraits;

template <>
struct ValueTraits<void> {
    static constexpr ValueType type = ValueType::VOID;
};
template <>
struct ValueTraits<bool> {
    static constexpr ValueType type = ValueType::BOOL;
    static bool from(const Value& v) { return v.asBool(); }
};
template <>
struct ValueTraits<int> {
    static constexpr ValueType type = ValueType::INT;
    static int from(const Value& v) { return v.asInt(); }
};
template <>
struct ValueTraits<float> {
    static constexpr ValueType type = ValueType::FLOAT;
    static float from(const Value& v) { return v.asFloat(); }
};
template <>
struct ValueTraits<double> {
    static constexpr ValueType type = ValueType::FLOAT;
    static double from(const Value& v) { return v.asFloat(); }
};
template <>
struct ValueTraits<std::string> {
    static constexpr ValueType type = ValueType::STRING;
    static std::string from(const Value& v) { return v.asString(); }
};
template <>
struct ValueTraits<Status> {
    static constexpr ValueType type = ValueType::STATUS;
    static Status from(const Value& v) { return v.asStatus(); }
};

template <class T>
using ValueArg = std::remove_cv_t<std::remove_reference_t<T>>;

}  // namespace bt
}  // namespace engine
