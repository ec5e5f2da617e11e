/*
 * Names, converts, prints and compares the tagged values that trees and agents exchange. Each
 * operation branches on the value's type tag, and only int and float cross over into each other;
 * any other pair of differing types neither converts nor compares equal.
 */
#include "engine/bt/BehaviorValue.h"

#include <cstdio>

namespace engine {
namespace bt {

const char* valueTypeName(ValueType type) {
    switch (type) {
        case ValueType::VOID:
            return "void";
        case ValueType::BOOL:
            return "bool";
        case ValueType::INT:
            return "int";
        case ValueType::FLOAT:
            return "float";
        case ValueType::STRING:
            return "string";
        case ValueType::STATUS:
            return "status";
    }
    return "?";
}

// Writes `out` only on success, so the caller's value survives a false return. Float to int drops
// the fraction: 2.9 becomes 2 and -2.9 becomes -2.
bool Value::convertTo(ValueType target, Value* out) const {
    if (_type == target) {
        *out = *this;
        return true;
    }
    if (target == ValueType::INT && _type == ValueType::FLOAT) {
        *out = Value(asInt());
        return true;
    }
    if (target == ValueType::FLOAT && _type == ValueType::INT) {
        *out = Value(asFloat());
        return true;
    }
    return false;
}

std::string Value::toString() const {
    char buf[32];
    switch (_type) {
        case ValueType::VOID:
            return "void";
        case ValueType::BOOL:
            return _bool ? "true" : "false";
        case ValueType::INT:
            return std::to_string(_int);
        case ValueType::FLOAT:
            // %g keeps six significant digits, so 1234567.f prints as 1.23457e+06, and the longest
            // float text fits well within the buffer.
            std::snprintf(buf, sizeof buf, "%g", _float);
            return buf;
        case ValueType::STRING:
            return _string;
        case ValueType::STATUS:
            switch (_status) {
                case Status::SUCCESS:
                    return "success";
                case Status::FAILURE:
                    return "failure";
                case Status::RUNNING:
                    return "running";
                case Status::INVALID:
                    return "invalid";
            }
    }
    return "";
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // Two ints compare as ints because a float cannot hold them all: 16777217 and 16777216
        // would both become 16777216.f.
        if (_type == ValueType::INT && other._type == ValueType::INT) return _int == other._int;
        return asFloat() == other.asFloat();
    }
    if (_type != other._type) return false;
    switch (_type) {
        case ValueType::VOID:
            return true;
        case ValueType::BOOL:
            return _bool == other._bool;
        case ValueType::STRING:
            return _string == other._string;
        case ValueType::STATUS:
            return _status == other._status;
        // Pairs of INT or FLOAT were settled by the number branch above.
        default:
            return false;
    }
}

}  // namespace bt
}  // namespace engine
