/*
 * Holds JSON values as shared pointers to immutable objects, one class per kind, and converts them
 * from and to text. Json forwards its calls to the value behind its pointer, and a question that
 * does not fit the kind gets an empty default instead of an error. The parser is a recursive
 * descent over one buffer: parseValue() looks at the next character and calls the method for that
 * kind, which leaves the position just past what it read. Errors are reported through a string
 * that keeps the first message, and a failed parse() returns null.
 */
#include "json11/json11.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace json11 {

// ---------------------------------------------------------------------------
// Value kinds

class JsonValue {
public:
    virtual ~JsonValue() = default;
    virtual Json::Type type() const = 0;
    // Both compare against a value of the same type.
    virtual bool equals(const JsonValue& other) const = 0;
    virtual bool less(const JsonValue& other) const = 0;
    virtual void dump(std::string& out) const = 0;

    // Answers for a kind that does not hold what is asked for. A derived class overrides just the
    // accessors that fit it, so a string's number_value() is 0 and indexing a number gives the
    // shared null.
    virtual double number_value() const { return 0; }
    virtual int int_value() const { return 0; }
    virtual bool bool_value() const { return false; }
    virtual const std::string& string_value() const;
    virtual const Json::array& array_items() const;
    virtual const Json::object& object_items() const;
    virtual const Json& at(std::size_t i) const;
    virtual const Json& at(const std::string& key) const;
};

namespace {

// A function-local static can be returned by reference for a missing element, and it is built on
// first use, so it works even while other static objects are being initialised.
const Json& sharedNull() {
    static const Json value;
    return value;
}

const std::string& emptyString() {
    static const std::string value;
    return value;
}

const Json::array& emptyArray() {
    static const Json::array value;
    return value;
}

const Json::object& emptyObject() {
    static const Json::object value;
    return value;
}

// Writes s as a quoted JSON string. Quotes, backslashes and bytes below 0x20 are escaped;
// everything else, including UTF-8 sequences and the slash, is copied byte by byte.
void dumpString(const std::string& s, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and pass the c < 0x20
        // test below.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

class NullValue final : public JsonValue {
public:
    Json::Type type() const override { return Json::NUL; }
    bool equals(const JsonValue&) const override { return true; }
    bool less(const JsonValue&) const override { return false; }
    void dump(std::string& out) const override { out += "null"; }
};

class NumberValue final : public JsonValue {
public:
    // Both constructors fill m_double, which holds any int exactly, so comparisons work across the
    // two forms and Json(3) equals Json(3.0). m_int counts only while m_isInt is set.
    explicit NumberValue(double d) : m_double(d), m_int(0), m_isInt(false) {}
    explicit NumberValue(int i) : m_double(i), m_int(i), m_isInt(true) {}

    Json::Type type() const override { return Json::NUMBER; }
    // The other side is read through its virtual accessor, without a cast. Another kind would
    // answer 0 here, which is why Json compares types before calling.
    bool equals(const JsonValue& other) const override { return m_double == other.number_value(); }
    bool less(const JsonValue& other) const override { return m_double < other.number_value(); }
    double number_value() const override { return m_double; }
    int int_value() const override {
        if (m_isInt) return m_int;
        // Range checks come before the cast because converting an out-of-range double to int is
        // undefined. NaN is tested by itself since it fails both comparisons. 1e12 gives INT_MAX,
        // and 3.9 and -3.9 are cut to 3 and -3.
        if (std::isnan(m_double)) return 0;
        if (m_double >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (m_double <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(m_double);
    }
    void dump(std::string& out) const override {
        // Ample for the longest result: a sign, 17 digits, a point, and a few leading zeros or an
        // exponent such as e-308. That is why r.ec is not checked.
        char buf[40];
        std::to_chars_result r;
        if (m_isInt) {
            r = std::to_chars(buf, buf + sizeof buf, m_int);
        } else if (std::isfinite(m_double)) {
            // 17 significant digits are enough to read the same double back; 0.1 comes out as
            // 0.10000000000000001. to_chars ignores the locale, so the point is never a comma.
            r = std::to_chars(buf, buf + sizeof buf, m_double, std::chars_format::general, 17);
        } else {
            // JSON has no spelling for infinity or NaN.
            out += "null";
            return;
        }
        out.append(buf, r.ptr);
    }

private:
    double m_double;
    int m_int;
    bool m_isInt;
};

class BoolValue final : public JsonValue {
public:
    explicit BoolValue(bool b) : m_value(b) {}
    Json::Type type() const override { return Json::BOOL; }
    bool equals(const JsonValue& other) const override { return m_value == other.bool_value(); }
    bool less(const JsonValue& other) const override { return m_value < other.bool_value(); }
    bool bool_value() const override { return m_value; }
    void dump(std::string& out) const override { out += m_value ? "true" : "false"; }

private:
    bool m_value;
};

class StringValue final : public JsonValue {
public:
    explicit StringValue(std::string s) : m_value(std::move(s)) {}
    Json::Type type() const override { return Json::STRING; }
    bool equals(const JsonValue& other) const override { return m_value == other.string_value(); }
    bool less(const JsonValue& other) const override { return m_value < other.string_value(); }
    const std::string& string_value() const override { return m_value; }
    void dump(std::string& out) const override { dumpString(m_value, out); }

private:
    std::string m_value;
};

class ArrayValue final : public JsonValue {
public:
    explicit ArrayValue(Json::array a) : m_value(std::move(a)) {}
    Json::Type type() const override { return Json::ARRAY; }
    bool equals(const JsonValue& other) const override { return m_value == other.array_items(); }
    // Element by element through Json's own operators: [1, 2] is less than [1, 3], and a shorter
    // array is less than a longer one that starts with it.
    bool less(const JsonValue& other) const override { return m_value < other.array_items(); }
    const Json::array& array_items() const override { return m_value; }
    const Json& at(std::size_t i) const override { return i < m_value.size() ? m_value[i] : sharedNull(); }
    void dump(std::string& out) const override {
        out += '[';
        bool first = true;
        for (const Json& item : m_value) {
            if (!first) out += ',';
            first = false;
            item.dump(out);
        }
        out += ']';
    }

private:
    Json::array m_value;
};

class ObjectValue final : public JsonValue {
public:
    explicit ObjectValue(Json::object o) : m_value(std::move(o)) {}
    Json::Type type() const override { return Json::OBJECT; }
    bool equals(const JsonValue& other) const override { return m_value == other.object_items(); }
    // Pairs are compared in key order, name before value, so {"a": 2} is less than {"b": 1}.
    bool less(const JsonValue& other) const override { return m_value < other.object_items(); }
    const Json::object& object_items() const override { return m_value; }
    const Json& at(const std::string& key) const override {
        auto it = m_value.find(key);
        return it != m_value.end() ? it->second : sharedNull();
    }
    void dump(std::string& out) const override {
        // std::map orders std::string keys by unsigned byte value, which is the required order.
        out += '{';
        bool first = true;
        for (const auto& member : m_value) {
            if (!first) out += ',';
            first = false;
            dumpString(member.first, out);
            out += ':';
            member.second.dump(out);
        }
        out += '}';
    }

private:
    Json::object m_value;
};

// Null, true and false are one shared object each, so making them allocates nothing after the
// first time, and comparing one null with another ends at the pointer test in operator==.
const std::shared_ptr<const JsonValue>& nullValue() {
    static const std::shared_ptr<const JsonValue> value = std::make_shared<NullValue>();
    return value;
}

const std::shared_ptr<const JsonValue>& trueValue() {
    static const std::shared_ptr<const JsonValue> value = std::make_shared<BoolValue>(true);
    return value;
}

const std::shared_ptr<const JsonValue>& falseValue() {
    static const std::shared_ptr<const JsonValue> value = std::make_shared<BoolValue>(false);
    return value;
}

}  // namespace

const std::string& JsonValue::string_value() const {
    return emptyString();
}
const Json::array& JsonValue::array_items() const {
    return emptyArray();
}
const Json::object& JsonValue::object_items() const {
    return emptyObject();
}
const Json& JsonValue::at(std::size_t) const {
    return sharedNull();
}
const Json& JsonValue::at(const std::string&) const {
    return sharedNull();
}

// ---------------------------------------------------------------------------
// Json

Json::Json() : m_ptr(nullValue()) {}
Json::Json(std::nullptr_t) : m_ptr(nullValue()) {}
Json::Json(double value) : m_ptr(std::make_shared<NumberValue>(value)) {}
Json::Json(int value) : m_ptr(std::make_shared<NumberValue>(value)) {}
Json::Json(bool value) : m_ptr(value ? trueValue() : falseValue()) {}
Json::Json(const std::string& value) : m_ptr(std::make_shared<StringValue>(value)) {}
Json::Json(std::string&& value) : m_ptr(std::make_shared<StringValue>(std::move(value))) {}
// A null pointer becomes JSON null. Without this overload a string literal would convert to bool,
// which beats the conversion to std::string.
Json::Json(const char* value)
    : m_ptr(value ? std::shared_ptr<const JsonValue>(std::make_shared<StringValue>(value)) : nullValue()) {}
Json::Json(const array& values) : m_ptr(std::make_shared<ArrayValue>(values)) {}
Json::Json(array&& values) : m_ptr(std::make_shared<ArrayValue>(std::move(values))) {}
Json::Json(const object& values) : m_ptr(std::make_shared<ObjectValue>(values)) {}
Json::Json(object&& values) : m_ptr(std::make_shared<ObjectValue>(std::move(values))) {}
// The pointer must not be null, since the accessors below dereference it unchecked.
Json::Json(std::shared_ptr<const JsonValue> value) : m_ptr(std::move(value)) {}

Json::Type Json::type() const {
    return m_ptr->type();
}
double Json::number_value() const {
    return m_ptr->number_value();
}
int Json::int_value() const {
    return m_ptr->int_value();
}
bool Json::bool_value() const {
    return m_ptr->bool_value();
}
const std::string& Json::string_value() const {
    return m_ptr->string_value();
}
const Json::array& Json::array_items() const {
    return m_ptr->array_items();
}
const Json::object& Json::object_items() const {
    return m_ptr->object_items();
}
// Lookups do not fail: a wrong kind, index or key gives the shared null, which can be indexed
// again, so doc["a"][3]["b"] needs no checks between the steps.
const Json& Json::operator[](std::size_t i) const {
    return m_ptr->at(i);
}
const Json& Json::operator[](const std::string& key) const {
    return m_ptr->at(key);
}

void Json::dump(std::string& out) const {
    m_ptr->dump(out);
}

bool Json::operator==(const Json& other) const {
    // Copies can share one object, and then this avoids a deep comparison. The type test after it
    // gives equals() the same-kind value it requires.
    if (m_ptr == other.m_ptr) return true;
    if (m_ptr->type() != other.m_ptr->type()) return false;
    return m_ptr->equals(*other.m_ptr);
}

bool Json::operator<(const Json& other) const {
    if (m_ptr == other.m_ptr) return false;
    // Kinds are ordered by their place in Json::Type, so every number stands on the same side of
    // every string.
    if (m_ptr->type() != other.m_ptr->type()) return m_ptr->type() < other.m_ptr->type();
    return m_ptr->less(*other.m_ptr);
}

bool Json::has_shape(const shape& types, std::string& err) const {
    if (!is_object()) {
        err = "expected a JSON object";
        return false;
    }
    for (const auto& item : types) {
        // A missing member reads as null, so a shape entry of NUL also accepts an absent one.
        // Members not named in the shape are ignored, and the check stops at the first mismatch.
        if ((*this)[item.first].type() != item.second) {
            err = "member \"" + item.first + "\" is missing or of the wrong type";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// cp must be at most 0x10ffff and no surrogate, which parseString() ensures. The lead byte's high
// bits tell the length and each following byte carries six bits: 0x20ac is split into 0x2, 0x02
// and 0x2c and becomes e2 82 ac.
void appendUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// One pass over a buffer that it does not own: the text and the error string must outlive the
// parser. Once m_failed is set, the parsing methods unwind without reading on.
class Parser {
public:
    Parser(const char* text, std::size_t size, std::string& err, JsonParse strategy)
        : m_text(text), m_size(size), m_err(err), m_comments(strategy == JsonParse::COMMENTS) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_pos >= m_size; }
    std::size_t pos() const { return m_pos; }

    // Skips white space (and comments when enabled). False on an unterminated comment.
    bool skipSpace() {
        while (m_pos < m_size) {
            const char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_pos;
            } else if (m_comments && c == '/' && m_pos + 1 < m_size && m_text[m_pos + 1] == '/') {
                // A line comment ends before its newline, which the next turn skips as white
                // space; reaching the end of input is fine too.
                m_pos += 2;
                while (m_pos < m_size && m_text[m_pos] != '\n') ++m_pos;
            } else if (m_comments && c == '/' && m_pos + 1 < m_size && m_text[m_pos + 1] == '*') {
                const std::size_t start = m_pos;
                m_pos += 2;
                while (m_pos + 1 < m_size && !(m_text[m_pos] == '*' && m_text[m_pos + 1] == '/')) ++m_pos;
                if (m_pos + 1 >= m_size) {
                    m_pos = start;
                    fail("unterminated comment at offset " + std::to_string(start));
                    return false;
                }
                m_pos += 2;
            } else {
                break;
            }
        }
        return true;
    }

    // depth is the number of arrays and objects around this value. A null result may be a parsed
    // null or an error, so callers ask failed() or m_failed.
    Json parseValue(int depth) {
        if (!skipSpace()) return Json();
        if (atEnd()) return fail("unexpected end of input");
        const char c = m_text[m_pos];
        switch (c) {
            case 'n':
                return parseLiteral("null", Json());
            case 't':
                return parseLiteral("true", Json(true));
            case 'f':
                return parseLiteral("false", Json(false));
            case '"': {
                std::string s;
                if (!parseString(s)) return Json();
                return Json(std::move(s));
            }
            case '[':
                return parseArray(depth);
            case '{':
                return parseObject(depth);
            default:
                if (c == '-' || isDigit(c)) return parseNumber();
                return unexpected();
        }
    }

    Json fail(const std::string& message) {
        // The first message wins, as it names the place where parsing went wrong. Returning null
        // lets callers write return fail(...).
        if (!m_failed) {
            m_failed = true;
            m_err = message;
        }
        return Json();
    }

    Json unexpected() {
        if (atEnd()) return fail("unexpected end of input");
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        char desc[16];
        if (c >= 0x20 && c < 0x7f) {
            std::snprintf(desc, sizeof desc, "'%c'", c);
        } else {
            std::snprintf(desc, sizeof desc, "0x%02x", c);
        }
        return fail(std::string("unexpected character ") + desc + " at offset " + std::to_string(m_pos));
    }

private:
    Json parseLiteral(const char* word, Json value) {
        const std::size_t len = std::char_traits<char>::length(word);
        // The length test comes first, so compare() stays inside the buffer. Characters after the
        // word are left to the caller: in nullx the x is still unread.
        if (m_size - m_pos < len || std::char_traits<char>::compare(m_text + m_pos, word, len) != 0) {
            return fail(std::string("invalid literal at offset ") + std::to_string(m_pos) + ", expected " +
                        word);
        }
        m_pos += len;
        return value;
    }

    // Checks the JSON grammar first and converts afterwards. Whole numbers in int range become
    // ints, the rest doubles.
    Json parseNumber() {
        const std::size_t start = m_pos;
        if (m_text[m_pos] == '-') ++m_pos;
        if (atEnd() || !isDigit(m_text[m_pos])) return invalidNumber(start);
        const std::size_t intStart = m_pos;
        // A leading zero ends the whole part, so 012 yields 0 and leaves 12 unread.
        if (m_text[m_pos] == '0') {
            ++m_pos;
        } else {
            while (!atEnd() && isDigit(m_text[m_pos])) ++m_pos;
        }
        const std::size_t intEnd = m_pos;
        bool integral = true;
        if (!atEnd() && m_text[m_pos] == '.') {
            ++m_pos;
            if (atEnd() || !isDigit(m_text[m_pos])) return invalidNumber(start);
            while (!atEnd() && isDigit(m_text[m_pos])) ++m_pos;
            integral = false;
        }
        if (!atEnd() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (!atEnd() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            if (atEnd() || !isDigit(m_text[m_pos])) return invalidNumber(start);
            while (!atEnd() && isDigit(m_text[m_pos])) ++m_pos;
            integral = false;
        }

        // Ten digits at most keep v far inside long long, and INT_MAX has ten. 2147483647 becomes
        // an int; 2147483648 fails the range test and goes on to be read as a double.
        if (integral && intEnd - intStart <= 10) {
            long long v = 0;
            for (std::size_t i = intStart; i < intEnd; ++i) v = v * 10 + (m_text[i] - '0');
            if (m_text[start] == '-') v = -v;
            if (v >= INT_MIN && v <= INT_MAX) return Json(static_cast<int>(v));
        }

        double d = 0;
        const auto r = std::from_chars(m_text + start, m_text + m_pos, d);
        // This code covers both too large and too small, so the literal itself decides: 1e400 is
        // an error, while 1e-400 becomes zero with its sign kept.
        if (r.ec == std::errc::result_out_of_range) {
            if (magnitudeAtLeastOne(start, intStart, intEnd)) {
                return fail("number out of range at offset " + std::to_string(start));
            }
            d = m_text[start] == '-' ? -0.0 : 0.0;  // too small to represent
        } else if (r.ec != std::errc() || r.ptr != m_text + m_pos) {
            return invalidNumber(start);
        }
        return Json(d);
    }

    // For a validated, nonzero number literal: whether its absolute value is >= 1, judged from
    // the position of its leading digit and its exponent.
    bool magnitudeAtLeastOne(std::size_t start, std::size_t intStart, std::size_t intEnd) const {
        long long lead = 0;  // decimal exponent of the leading nonzero digit
        std::size_t i = intStart;
        while (i < intEnd && m_text[i] == '0') ++i;
        if (i < intEnd) {
            // Counts the digits after the leading one: 1234 gives 3, as in 1.234e3.
            lead = static_cast<long long>(intEnd - i) - 1;
        } else {
            std::size_t j = intEnd;
            if (j < m_pos && m_text[j] == '.') {
                ++j;
                const std::size_t fracStart = j;
                while (j < m_pos && m_text[j] == '0') ++j;
                // Zeros after the point push the digit further down: 0.001 has two, so lead is -2
                // - 1 = -3.
                lead = -static_cast<long long>(j - fracStart) - 1;
            }
        }
        long long exp = 0;
        bool negative = false;
        for (std::size_t k = start; k < m_pos; ++k) {
            if (m_text[k] != 'e' && m_text[k] != 'E') continue;
            ++k;
            if (k < m_pos && (m_text[k] == '+' || m_text[k] == '-')) negative = m_text[k++] == '-';
            for (; k < m_pos; ++k) {
                // Further digits are dropped once exp reaches a billion, so it stays below ten
                // billion and cannot overflow.
                if (exp < 1000000000LL) exp = exp * 10 + (m_text[k] - '0');
            }
            break;
        }
        // The value is at least 1 when its leading digit stands at exponent 0 or higher: 0.001e400
        // gives -3 + 400 = 397, and 5e-400 gives -400.
        return lead + (negative ? -exp : exp) >= 0;
    }

    Json invalidNumber(std::size_t start) {
        return fail("invalid number at offset " + std::to_string(start));
    }

    bool readHex4(std::size_t at, std::uint32_t& cp) const {
        // Subtracting from m_size, instead of adding 4 to at, avoids wrap-around. m_pos is not
        // moved; the caller advances it on success.
        if (at > m_size || m_size - at < 4) return false;
        cp = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int h = hexDigit(m_text[at + i]);
            if (h < 0) return false;
            cp = (cp << 4) | static_cast<std::uint32_t>(h);
        }
        return true;
    }

    // Appends the decoded text to out. Starts on the opening quote and, on success, ends just past
    // the closing one; object names go through it as well as values.
    bool parseString(std::string& out) {
        const std::size_t start = m_pos;
        ++m_pos;  // opening quote
        while (true) {
            if (atEnd()) {
                fail("unterminated string starting at offset " + std::to_string(start));
                return false;
            }
            const char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("unescaped control character in string at offset " + std::to_string(m_pos));
                return false;
            }
            if (c != '\\') {
                out += c;
                ++m_pos;
                continue;
            }
            const std::size_t escapeAt = m_pos;
            ++m_pos;
            if (atEnd()) {
                fail("unterminated string starting at offset " + std::to_string(start));
                return false;
            }
            const char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!readHex4(m_pos, cp)) {
                        fail("invalid \\u escape at offset " + std::to_string(escapeAt));
                        return false;
                    }
                    m_pos += 4;
                    if (cp >= 0xd800 && cp <= 0xdbff) {
                        std::uint32_t low = 0;
                        if (m_size - m_pos >= 6 && m_text[m_pos] == '\\' && m_text[m_pos + 1] == 'u' &&
                            readHex4(m_pos + 2, low) && low >= 0xdc00 && low <= 0xdfff) {
                            m_pos += 6;
                            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                        } else {
                            cp = 0xfffd;  // unpaired high surrogate
                        }
                    } else if (cp >= 0xdc00 && cp <= 0xdfff) {
                        cp = 0xfffd;  // unpaired low surrogate
                    }
                    appendUtf8(cp, out);
                    break;
                }
                default:
                    fail("invalid escape at offset " + std::to_string(escapeAt));
                    return false;
            }
        }
    }

    Json parseArray(int depth) {
        // Bounds the recursion and so the stack. The outermost array has depth 0, so max_depth
        // levels are accepted and one more is refused.
        if (depth >= Json::max_depth) return fail("nesting deeper than " + std::to_string(Json::max_depth));
        ++m_pos;  // '['
        Json::array items;
        if (!skipSpace()) return Json();
        // Handled apart from the loop, where a value must follow each comma; [1,] is therefore
        // refused at the bracket.
        if (!atEnd() && m_text[m_pos] == ']') {
            ++m_pos;
            return Json(std::move(items));
        }
        while (true) {
            Json item = parseValue(depth + 1);
            // A null item alone would not tell an error from a parsed null.
            if (m_failed) return Json();
            items.push_back(std::move(item));
            if (!skipSpace()) return Json();
            if (atEnd()) return fail("unexpected end of input in array");
            const char c = m_text[m_pos];
            if (c == ']') {
                ++m_pos;
                return Json(std::move(items));
            }
            if (c != ',') return unexpected();
            ++m_pos;
        }
    }

    Json parseObject(int depth) {
        if (depth >= Json::max_depth) return fail("nesting deeper than " + std::to_string(Json::max_depth));
        ++m_pos;  // '{'
        Json::object members;
        if (!skipSpace()) return Json();
        // As in arrays, only an empty object may close here; after a comma the loop insists on a
        // quoted name, so {"a":1,} is refused.
        if (!atEnd() && m_text[m_pos] == '}') {
            ++m_pos;
            return Json(std::move(members));
        }
        while (true) {
            if (!skipSpace()) return Json();
            if (atEnd()) return fail("unexpected end of input in object");
            if (m_text[m_pos] != '"') return unexpected();
            std::string key;
            if (!parseString(key)) return Json();
            if (!skipSpace()) return Json();
            if (atEnd()) return fail("unexpected end of input in object");
            if (m_text[m_pos] != ':') return unexpected();
            ++m_pos;
            Json value = parseValue(depth + 1);
            if (m_failed) return Json();
            members[std::move(key)] = std::move(value);  // a repeated name keeps the last value
            if (!skipSpace()) return Json();
            if (atEnd()) return fail("unexpected end of input in object");
            const char c = m_text[m_pos];
            if (c == '}') {
                ++m_pos;
                return Json(std::move(members));
            }
            if (c != ',') return unexpected();
            ++m_pos;
        }
    }

    const char* m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::string& m_err;
    bool m_comments;
    bool m_failed = false;
};

}  // namespace

Json Json::parse(const std::string& in, std::string& err, JsonParse strategy) {
    // An empty err after the call means success, the way to tell a parsed null from a failure.
    err.clear();
    Parser parser(in.data(), in.size(), err, strategy);
    Json result = parser.parseValue(0);
    if (parser.failed()) return Json();
    if (!parser.skipSpace()) return Json();
    if (!parser.atEnd()) {
        parser.fail("trailing characters at offset " + std::to_string(parser.pos()));
        return Json();
    }
    return result;
}

Json Json::parse(const char* in, std::string& err, JsonParse strategy) {
    // Building a std::string from a null pointer is undefined. The text ends at the first zero
    // byte, unlike in the overload above.
    if (!in) {
        err = "null input";
        return Json();
    }
    return parse(std::string(in), err, strategy);
}

std::vector<Json> Json::parse_multi(const std::string& in, std::string::size_type& parser_stop_pos,
                                    std::string& err, JsonParse strategy) {
    // Values are read one after another, with or without space between them. Those read before an
    // error are returned along with the message: "1 2 [" gives 1 and 2, a stop position of 3 and
    // an error for the open array.
    err.clear();
    parser_stop_pos = 0;
    std::vector<Json> values;
    Parser parser(in.data(), in.size(), err, strategy);
    if (!parser.skipSpace()) return values;
    while (!parser.atEnd()) {
        Json value = parser.parseValue(0);
        if (parser.failed()) break;
        values.push_back(std::move(value));
        // Set after each complete value and before the space behind it, so a caller can keep the
        // rest and resume from there.
        parser_stop_pos = parser.pos();
        if (!parser.skipSpace()) break;
    }
    return values;
}

std::vector<Json> Json::parse_multi(const std::string& in, std::string& err, JsonParse strategy) {
    std::string::size_type stop = 0;
    return parse_multi(in, stop, err, strategy);
}

}  // namespace json11
