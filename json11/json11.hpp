// Immutable JSON values with a compact, byte-exact dump and a bounded parser.
//
// A Json is a cheap handle to a shared, immutable value: copying it copies a pointer.
// dump() writes no white space, object members in byte order of their names, numbers
// built from int (or parsed as integers within int range) as decimal integers and other
// numbers with 17 significant digits. Stored documents are compared byte for byte, so
// the output format must not change.
//
// Failures never throw: parse() returns a null value and sets a non-empty error text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace json11 {

enum class JsonParse {
    STANDARD,  // strict JSON
    COMMENTS,  // JSON with // line and /* block */ comments wherever white space may stand
};

class JsonValue;

class Json final {
public:
    enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

    typedef std::vector<Json> array;
    typedef std::map<std::string, Json> object;
    typedef std::initializer_list<std::pair<std::string, Type>> shape;

    // Deepest nesting of arrays and objects that parse() accepts.
    static constexpr int max_depth = 200;

    Json();
    Json(std::nullptr_t);
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(std::string&& value);
    Json(const char* value);  // a null pointer gives a null value
    Json(const array& values);
    Json(array&& values);
    Json(const object& values);
    Json(object&& values);

    // Anything with a to_json() member.
    template <class T, class = decltype(&T::to_json)>
    Json(const T& t) : Json(t.to_json()) {}

    // Maps whose keys convert to text and whose values convert to Json.
    template <class M,
              typename std::enable_if<
                  std::is_constructible<std::string, decltype(std::declval<M>().begin()->first)>::value &&
                      std::is_constructible<Json, decltype(std::declval<M>().begin()->second)>::value,
                  int>::type = 0>
    Json(const M& m) : Json(object(m.begin(), m.end())) {}

    // Sequences whose elements convert to Json (text is not a sequence of numbers).
    template <
        class V,
        typename std::enable_if<
            std::is_constructible<Json, decltype(*std::declval<V>().begin())>::value &&
                !std::is_same<typename std::decay<decltype(*std::declval<V>().begin())>::type, char>::value,
            int>::type = 0>
    Json(const V& v) : Json(array(v.begin(), v.end())) {}

    // Keeps pointers from silently turning into bool.
    Json(void*) = delete;

    Type type() const;
    bool is_null() const { return type() == NUL; }
    bool is_number() const { return type() == NUMBER; }
    bool is_bool() const { return type() == BOOL; }
    bool is_string() const { return type() == STRING; }
    bool is_array() const { return type() == ARRAY; }
    bool is_object() const { return type() == OBJECT; }

    // Typed reads; a value of another kind gives 0, false, "" or an empty container.
    double number_value() const;
    int int_value() const;  // doubles truncate toward zero, clamped to the int range; NaN gives 0
    bool bool_value() const;
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    // Element / member lookup; a missing one (or the wrong kind of value) gives a shared null.
    const Json& operator[](std::size_t i) const;
    const Json& operator[](const std::string& key) const;

    void dump(std::string& out) const;  // appends
    std::string dump() const {
        std::string out;
        dump(out);
        return out;
    }

    // Parses one value; the whole text must be consumed apart from white space (and comments
    // with JsonParse::COMMENTS). On failure returns null and sets err; on success err is empty.
    static Json parse(const std::string& in, std::string& err, JsonParse strategy = JsonParse::STANDARD);
    static Json parse(const char* in, std::string& err, JsonParse strategy = JsonParse::STANDARD);

    // Parses a run of values separated by optional white space. On failure err is set and the
    // result holds the values read before the bad one; parser_stop_pos is the offset just past
    // the last value read (0 when none).
    static std::vector<Json> parse_multi(const std::string& in, std::string::size_type& parser_stop_pos,
                                         std::string& err, JsonParse strategy = JsonParse::STANDARD);
    static std::vector<Json> parse_multi(const std::string& in, std::string& err,
                                         JsonParse strategy = JsonParse::STANDARD);

    // True when this is an object and every listed member has the listed type; otherwise
    // false with a reason in err.
    bool has_shape(const shape& types, std::string& err) const;

    // Values of different kinds order by kind (NUL < NUMBER < BOOL < STRING < ARRAY < OBJECT);
    // numbers compare by value, whether built from int or double.
    bool operator==(const Json& other) const;
    bool operator<(const Json& other) const;
    bool operator!=(const Json& other) const { return !(*this == other); }
    bool operator<=(const Json& other) const { return !(other < *this); }
    bool operator>(const Json& other) const { return other < *this; }
    bool operator>=(const Json& other) const { return !(*this < other); }

private:
    explicit Json(std::shared_ptr<const JsonValue> value);
    std::shared_ptr<const JsonValue> m_ptr;
};

}  // namespace json11
