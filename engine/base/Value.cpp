/*
 * Implements a variant that holds nothing, a scalar, a string or one of three containers, with
 * _type telling which member of the _field union is live. Scalars sit in the union itself, while
 * strings and containers are heap objects owned through a raw pointer. Assignments from plain
 * types go through reset(), which frees the old content and allocates storage for the new type,
 * and clear() returns the value to NONE. The as... readers convert between scalar types and
 * strings, and getDescription() prints nested content. _type and _field must change together,
 * because clear() picks what to delete from _type.
 */
#include "engine/base/Value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace engine {

const Value Value::Null;

// The const container accessors return references, so on a type mismatch they need an object that
// outlives the call. These shared empty ones serve that purpose.
static const ValueVector kEmptyVector;
static const ValueMap kEmptyMap;
static const ValueMapIntKey kEmptyIntKeyMap;

Value::Value() : _type(Type::NONE) {
    std::memset(&_field, 0, sizeof(_field));
}
// Delegating to Value() first matters: the assignment inspects _type and may call clear(), so both
// members must be valid before it runs. The other converting constructors rely on the same order.
Value::Value(unsigned char v) : Value() {
    *this = v;
}
Value::Value(int v) : Value() {
    *this = v;
}
Value::Value(unsigned int v) : Value() {
    *this = v;
}
Value::Value(float v) : Value() {
    *this = v;
}
Value::Value(double v) : Value() {
    *this = v;
}
Value::Value(bool v) : Value() {
    *this = v;
}
Value::Value(const char* v) : Value() {
    *this = v;
}
Value::Value(const std::string& v) : Value() {
    *this = v;
}
Value::Value(const ValueVector& v) : Value() {
    *this = v;
}
// reset() allocates an empty vector, and the move then takes over the caller's elements without
// copying them.
Value::Value(ValueVector&& v) : Value() {
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(v);
}
Value::Value(const ValueMap& v) : Value() {
    *this = v;
}
Value::Value(ValueMap&& v) : Value() {
    reset(Type::MAP);
    *_field.mapVal = std::move(v);
}
Value::Value(const ValueMapIntKey& v) : Value() {
    *this = v;
}
Value::Value(ValueMapIntKey&& v) : Value() {
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(v);
}
Value::Value(const Value& other) : Value() {
    *this = other;
}
// Takes over the pointer itself, then sets the source to NONE so that its destructor does not
// delete the storage a second time.
Value::Value(Value&& other) noexcept : _type(other._type) {
    _field = other._field;
    other._type = Type::NONE;
    std::memset(&other._field, 0, sizeof(other._field));
}
Value::~Value() {
    clear();
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    switch (other._type) {
        case Type::STRING: {
            // Copied before reset(), because other may be a string inside a container this value
            // owns, and reset() would delete it. It also leaves this value unchanged if the copy
            // throws.
            std::string copy = *other._field.strVal;
            reset(Type::STRING);
            *_field.strVal = std::move(copy);
            break;
        }
        case Type::VECTOR: {
            // The copy duplicates every nested Value, so the two trees share no storage
            // afterwards. It must be finished before the old vector is replaced, since other may
            // be one of its elements.
            ValueVector copy = *other._field.vectorVal;
            reset(Type::VECTOR);
            *_field.vectorVal = std::move(copy);
            break;
        }
        case Type::MAP: {
            ValueMap copy = *other._field.mapVal;
            reset(Type::MAP);
            *_field.mapVal = std::move(copy);
            break;
        }
        case Type::INT_KEY_MAP: {
            ValueMapIntKey copy = *other._field.intKeyMapVal;
            reset(Type::INT_KEY_MAP);
            *_field.intKeyMapVal = std::move(copy);
            break;
        }
        default:
            reset(other._type);
            _field = other._field;
            break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    // Without this test, a self-move would clear the value and lose its content.
    if (this == &other) return *this;
    clear();
    _type = other._type;
    _field = other._field;
    other._type = Type::NONE;
    std::memset(&other._field, 0, sizeof(other._field));
    return *this;
}

Value& Value::operator=(unsigned char v) {
    // For a value that is already a BYTE this does nothing, and the line below simply overwrites
    // the number. The other scalar assignments work the same way.
    reset(Type::BYTE);
    _field.byteVal = v;
    return *this;
}
Value& Value::operator=(int v) {
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}
Value& Value::operator=(unsigned int v) {
    reset(Type::UNSIGNED);
    _field.unsignedVal = v;
    return *this;
}
Value& Value::operator=(float v) {
    reset(Type::FLOAT);
    _field.floatVal = v;
    return *this;
}
Value& Value::operator=(double v) {
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}
Value& Value::operator=(bool v) {
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}
Value& Value::operator=(const char* v) {
    // A null pointer is stored as an empty string, not as NONE. The explicit std::string selects
    // the string overload; a bare pointer would select this one again.
    return *this = std::string(v ? v : "");
}
Value& Value::operator=(const std::string& v) {
    // v may refer to this value's own string or to one nested in its container, so it is copied
    // before reset() can free it. The container overloads below follow the same order.
    std::string copy = v;
    reset(Type::STRING);
    *_field.strVal = std::move(copy);
    return *this;
}
Value& Value::operator=(const ValueVector& v) {
    ValueVector copy = v;
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(copy);
    return *this;
}
Value& Value::operator=(const ValueMap& v) {
    ValueMap copy = v;
    reset(Type::MAP);
    *_field.mapVal = std::move(copy);
    return *this;
}
Value& Value::operator=(const ValueMapIntKey& v) {
    ValueMapIntKey copy = v;
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(copy);
    return *this;
}

bool Value::operator==(const Value& o) const {
    if (this == &o) return true;
    // No conversion takes place between types: an INTEGER 1 and a FLOAT 1.0 are unequal, although
    // asInt() returns 1 for both.
    if (o._type != _type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return _field.byteVal == o._field.byteVal;
        case Type::INTEGER:
            return _field.intVal == o._field.intVal;
        case Type::UNSIGNED:
            return _field.unsignedVal == o._field.unsignedVal;
        case Type::FLOAT:
            return _field.floatVal == o._field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal == o._field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal == o._field.boolVal;
        case Type::STRING:
            return *_field.strVal == *o._field.strVal;
        case Type::VECTOR:
            // Compares sizes and then elements, which comes back to this operator for nested
            // values.
            return *_field.vectorVal == *o._field.vectorVal;
        case Type::MAP:
            return *_field.mapVal == *o._field.mapVal;
        case Type::INT_KEY_MAP:
            return *_field.intKeyMapVal == *o._field.intKeyMapVal;
    }
    return false;
}

// The widest numeric reading, which asFloat() and the floating-point branches of the other readers
// build on. Strings are parsed from the front, so "12.5px" gives 12.5 and text with no leading
// number gives 0. NONE and containers also give 0.
double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            return std::strtod(_field.strVal->c_str(), nullptr);
        default:
            return 0.0;
    }
}

unsigned char Value::asByte() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::STRING:
            return static_cast<unsigned char>(std::atoi(_field.strVal->c_str()));
        default:
            // Everything else goes through asInt() and keeps the low eight bits: 300 becomes 44
            // and -1 becomes 255.
            return static_cast<unsigned char>(asInt());
    }
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER:
            return _field.intVal;
        case Type::BYTE:
            return _field.byteVal;
        case Type::UNSIGNED:
            return static_cast<int>(_field.unsignedVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return std::atoi(_field.strVal->c_str());
        case Type::FLOAT:
        case Type::DOUBLE: {
            const double d = asDouble();
            // The cast truncates toward zero, so anything strictly between these bounds fits:
            // -2147483648.5 becomes -2147483648. The test is written as a negated "in range"
            // because comparisons with NaN are false, which sends NaN to 0 as well.
            if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;  // out of range or NaN
            return static_cast<int>(d);
        }
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::STRING:
            return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
        case Type::FLOAT:
        case Type::DOUBLE: {
            const double d = asDouble();
            // Fractions above -1 pass because they truncate to 0. A floating-point -1.0 gives 0,
            // whereas an INTEGER -1 takes the default branch and wraps to 4294967295.
            if (!(d > -1.0 && d < 4294967296.0)) return 0;
            return static_cast<unsigned int>(d);
        }
        default:
            return static_cast<unsigned int>(asInt());
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // The match is exact and case-sensitive, so "False", "0.0" and " " all count as true.
            return !(*_field.strVal == "0" || *_field.strVal == "false" || _field.strVal->empty());
        case Type::NONE:
        case Type::VECTOR:
        case Type::MAP:
        case Type::INT_KEY_MAP:
            return false;
        default:
            return asDouble() != 0.0;
    }
}

std::string Value::asString() const {
    if (_type == Type::STRING) return *_field.strVal;
    char buf[64];
    switch (_type) {
        case Type::BYTE:
        case Type::INTEGER:
            std::snprintf(buf, sizeof buf, "%d", asInt());
            return buf;
        case Type::UNSIGNED:
            std::snprintf(buf, sizeof buf, "%u", _field.unsignedVal);
            return buf;
        case Type::FLOAT:
            // Seven significant digits hide float noise, so 0.1f prints as 0.1, and %g drops
            // trailing zeros, so 1.0f prints as 1. Neighbouring floats can print alike, so the
            // text does not guarantee an exact round trip.
            std::snprintf(buf, sizeof buf, "%.7g", _field.floatVal);
            return buf;
        case Type::DOUBLE:
            std::snprintf(buf, sizeof buf, "%.16g", _field.doubleVal);
            return buf;
        case Type::BOOLEAN:
            return _field.boolVal ? "true" : "false";
        default:
            // NONE and containers give an empty string; getDescription() is the way to print their
            // content.
            return "";
    }
}

ValueVector& Value::asValueVector() {
    // The mutable accessor converts the value on a mismatch: calling it on an INTEGER 5 discards
    // the 5 and leaves an empty vector. Overload resolution picks this version for any non-const
    // Value, even when the caller only reads, so use a const reference to inspect one.
    if (_type != Type::VECTOR) reset(Type::VECTOR);
    return *_field.vectorVal;
}
const ValueVector& Value::asValueVector() const {
    // Never changes the value; a mismatch yields the shared empty vector.
    return _type == Type::VECTOR ? *_field.vectorVal : kEmptyVector;
}
ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) reset(Type::MAP);
    return *_field.mapVal;
}
const ValueMap& Value::asValueMap() const {
    return _type == Type::MAP ? *_field.mapVal : kEmptyMap;
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (_type != Type::INT_KEY_MAP) reset(Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : kEmptyIntKeyMap;
}

// Writes a value as indented text, two spaces per level. The caller has already written the
// indentation or key before the opening bracket, so pad is applied only to the inner lines and the
// closing bracket. A vector holding 1 at depth 0 prints as "[", "  1" and "]" on three lines.
// Strings are written without quotes or escaping.
static void describe(const Value& v, std::ostringstream& out, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (v.getType()) {
        case Value::Type::NONE:
            out << "null";
            break;
        case Value::Type::VECTOR:
            out << "[\n";
            for (const auto& e : v.asValueVector()) {
                out << pad << "  ";
                describe(e, out, depth + 1);
                out << "\n";
            }
            out << pad << "]";
            break;
        case Value::Type::MAP:
            out << "{\n";
            for (const auto& kv : v.asValueMap()) {
                out << pad << "  " << kv.first << ": ";
                describe(kv.second, out, depth + 1);
                out << "\n";
            }
            out << pad << "}";
            break;
        case Value::Type::INT_KEY_MAP:
            out << "{\n";
            for (const auto& kv : v.asIntKeyMap()) {
                out << pad << "  " << kv.first << ": ";
                describe(kv.second, out, depth + 1);
                out << "\n";
            }
            out << pad << "}";
            break;
        default:
            out << v.asString();
            break;
    }
}

std::string Value::getDescription() const {
    std::ostringstream out;
    describe(*this, out, 0);
    return out.str();
}

// Deleting a container runs the destructors of its nested Values, which call clear() in turn, so a
// whole tree is released from its root. Resetting both members afterwards makes a second call
// harmless.
void Value::clear() {
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    std::memset(&_field, 0, sizeof(_field));
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // Existing content is kept when the type already matches, so reset() does not guarantee an
    // empty value. Callers overwrite the content afterwards.
    if (_type == type) return;
    clear();
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            break;
        default:
            break;
    }
    // Set last, so that if an allocation above throws, the value is still a valid NONE with
    // nothing to delete.
    _type = type;
}

}  // namespace engine
