/*
 * Decides whether a condition expression holds for a set of named values. CConditionValues splits
 * a text of pairs into a list, and CConditionParser descends from || through && and ! to
 * comparisons and operands, looking names up in that list on the way. The parser's one moving
 * state is its position, which a failure leaves where it stopped, so each parser is made for a
 * single Run. A condition holds when the whole text parses and the result is true.
 */
#include "component/condition_eval.h"

#include "component/ascii_text.h"

using halvo_text::CompareNoCase;
using halvo_text::EqualsNoCase;
using halvo_text::IsSpace;
using halvo_text::ParseNumber;
using halvo_text::Trim;

namespace {

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// Length of "Identifier =" at pos (white space before the '=', as
// FormatConditionText writes it), 0 when there is none; nameEnd receives the
// end of the identifier.
size_t PairStartAt(std::string_view text, size_t pos, size_t* nameEnd) {
    if (pos >= text.size() || !IsIdentStart(text[pos]))
        return 0;
    size_t i = pos;
    while (i < text.size() && IsIdentChar(text[i]))
        ++i;
    *nameEnd = i;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // The required space keeps "x=1" inside the value before it, and "A ==" is a comparison, not a
    // pair.
    if (i == *nameEnd || i >= text.size() || text[i] != '=' || (i + 1 < text.size() && text[i + 1] == '='))
        return 0;
    return i + 1 - pos;
}

} // namespace

// Finds all pair starts first, since a value ends only where the next name begins. "Size =10 mm
// Type =A" has starts at 0 and 12, which gives Size "10 mm" and Type "A".
CConditionValues::CConditionValues(std::string_view text) {
    struct Start {
        size_t name, nameEnd, valueBegin;
    };
    std::vector<Start> starts;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        // A name counts only at the start of the text or after white space, so "x-B =1" does not
        // yield a pair B.
        if (pos > 0 && !IsSpace(text[pos - 1]))
            continue;
        size_t nameEnd = 0;
        const size_t len = PairStartAt(text, pos, &nameEnd);
        if (len == 0)
            continue;
        starts.push_back(Start{pos, nameEnd, pos + len});
        // Leaves pos on the '=', so the next character is not seen as following a space: "A =B =C"
        // gives A the value "B =C", while "A = B =2" gives an empty A and B "2".
        pos += len - 1;
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1].name : text.size();
        const std::string_view name = text.substr(starts[k].name, starts[k].nameEnd - starts[k].name);
        const std::string_view value = Trim(text.substr(starts[k].valueBegin, end - starts[k].valueBegin));
        // The first of several equal names wins, and "SIZE" equals "Size" because Find ignores
        // case.
        if (!Find(name))
            m_pairs.emplace_back(std::string(name), std::string(value));
    }
}

// Null means no such name, which differs from a name with an empty value. The pointer refers into
// m_pairs and lasts no longer than this object.
const std::string* CConditionValues::Find(std::string_view name) const {
    for (const auto& pair : m_pairs) {
        if (EqualsNoCase(pair.first, name))
            return &pair.second;
    }
    return nullptr;
}

namespace {

// Parses and evaluates in one pass. Every branch is parsed whatever the
// values, so a malformed expression never holds by short-circuit.
class CConditionParser {
public:
    CConditionParser(std::string_view text, const CConditionValues* values)
        : m_text(text), m_values(values) {}

    // Text left over after a complete expression is an error, as in "1 )". The result is written
    // only on success.
    bool Run(bool* result) {
        Value v;
        if (!ParseOr(&v, 0))
            return false;
        SkipSpace();
        if (m_pos != m_text.size())
            return false;
        *result = Truth(v);
        return true;
    }

private:
    // A value is text; a comparison yields "1" or "0".
    struct Value {
        std::string text;
    };

    // Parentheses and '!' share this count, which bounds the recursion: 64 nested levels parse,
    // the 65th fails.
    static constexpr int kMaxDepth = 64;

    void SkipSpace() {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }

    // White space is skipped even when the token does not match. m_pos never passes the end of the
    // text, which substr needs in order not to throw.
    bool Take(std::string_view token) {
        SkipSpace();
        if (m_text.substr(m_pos, token.size()) != token)
            return false;
        m_pos += token.size();
        return true;
    }

    // Empty text and any spelling of zero, such as "0.0", are false; other text is true, even the
    // word "false".
    static bool Truth(const Value& v) {
        double number = 0;
        if (ParseNumber(v.text, &number))
            return number != 0;
        return !v.text.empty();
    }

    static Value FromBool(bool b) { return Value{b ? "1" : "0"}; }

    // A lone operand passes through with its text unchanged and becomes "1" or "0" only once an
    // operator is applied, so "(abc) == abc" still compares the words.
    bool ParseOr(Value* out, int depth) {
        if (!ParseAnd(out, depth))
            return false;
        while (Take("||")) {
            Value right;
            if (!ParseAnd(&right, depth))
                return false;
            *out = FromBool(Truth(*out) || Truth(right));
        }
        return true;
    }

    bool ParseAnd(Value* out, int depth) {
        if (!ParseNot(out, depth))
            return false;
        while (Take("&&")) {
            Value right;
            if (!ParseNot(&right, depth))
                return false;
            *out = FromBool(Truth(*out) && Truth(right));
        }
        return true;
    }

    // Negation takes in the whole comparison after it: "!1 == 2" is !(1 == 2), hence true. It
    // cannot stand to the right of an operator, so "a == !b" fails unless written "a == (!b)".
    bool ParseNot(Value* out, int depth) {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '!' && m_text.substr(m_pos, 2) != "!=") {
            ++m_pos;
            if (depth + 1 > kMaxDepth || !ParseNot(out, depth + 1))
                return false;
            *out = FromBool(!Truth(*out));
            return true;
        }
        return ParseComparison(out, depth);
    }

    enum class Op { None, Eq, Ne, Lt, Le, Gt, Ge };

    Op TakeOp() {
        SkipSpace();
        // Two-character operators come first; otherwise "<" would match the start of "<=" and the
        // '=' left behind would fail as an operand.
        static const struct {
            const char* text;
            Op op;
        } ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<=", Op::Le},
                   {">=", Op::Ge}, {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& o : ops) {
            if (Take(o.text))
                return o.op;
        }
        return Op::None;
    }

    static bool Compare(const Value& a, const Value& b, Op op) {
        double x = 0;
        double y = 0;
        int order = 0;
        // Numeric order needs both sides to be numbers: "10" is above "9" and "1.0" equals "1",
        // but "10 mm" sorts below "9 mm" as text. Empty text is no number, so it differs from "0".
        if (ParseNumber(a.text, &x) && ParseNumber(b.text, &y))
            order = x < y ? -1 : (x > y ? 1 : 0);
        else
            order = CompareNoCase(a.text, b.text);
        switch (op) {
        case Op::Eq:
            return order == 0;
        case Op::Ne:
            return order != 0;
        case Op::Lt:
            return order < 0;
        case Op::Le:
            return order <= 0;
        case Op::Gt:
            return order > 0;
        case Op::Ge:
            return order >= 0;
        case Op::None:
            break;
        }
        return false;
    }

    bool ParseComparison(Value* out, int depth) {
        if (!ParsePrimary(out, depth))
            return false;
        const Op op = TakeOp();
        if (op == Op::None)
            return true;
        Value right;
        if (!ParsePrimary(&right, depth))
            return false;
        *out = FromBool(Compare(*out, right, op));
        // "a == b == c" is not part of the language.
        return TakeOpPeek() == false;
    }

    // Looks ahead without consuming, to refuse chains such as "1 < 2 < 3". A comparison in
    // parentheses may be compared again: "(1 < 2) == 1" is true.
    bool TakeOpPeek() {
        const size_t save = m_pos;
        const bool found = TakeOp() != Op::None;
        m_pos = save;
        return found;
    }

    // Signs, points and non-ASCII bytes belong to words, so "-5" and "3.5" are single operands. A
    // lone '&', '|' or '=' ends a word but is no operator, so "a & b" fails.
    static bool IsWordChar(char c) {
        switch (c) {
        case '[':
        case ']':
        case '(':
        case ')':
        case '"':
        case '!':
        case '=':
        case '<':
        case '>':
        case '&':
        case '|':
            return false;
        default:
            return !IsSpace(c);
        }
    }

    bool ParsePrimary(Value* out, int depth) {
        SkipSpace();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            if (depth + 1 > kMaxDepth || !ParseOr(out, depth + 1))
                return false;
            return Take(")");
        }
        if (c == '[') {
            const size_t close = m_text.find(']', m_pos + 1);
            if (close == std::string_view::npos)
                return false;
            const std::string_view name = Trim(m_text.substr(m_pos + 1, close - m_pos - 1));
            if (name.empty())
                return false;
            m_pos = close + 1;
            // An unknown name reads as empty text, just like a name with an empty value. No
            // parsing step depends on the value found, so passing null values checks the syntax
            // alone.
            const std::string* value = m_values ? m_values->Find(name) : nullptr;
            out->text = value ? *value : std::string();
            return true;
        }
        if (c == '"') {
            // \" and \\ stand for themselves; any other backslash is kept.
            std::string text;
            size_t i = m_pos + 1;
            for (;;) {
                if (i >= m_text.size())
                    return false;
                const char d = m_text[i];
                if (d == '"')
                    break;
                if (d == '\\' && i + 1 < m_text.size() && (m_text[i + 1] == '"' || m_text[i + 1] == '\\')) {
                    text += m_text[i + 1];
                    i += 2;
                    continue;
                }
                text += d;
                ++i;
            }
            m_pos = i + 1;
            out->text = std::move(text);
            return true;
        }
        // An unquoted word ends at white space, so a value such as "10 mm" must be quoted; bare,
        // its "mm" is left over and the parse fails.
        const size_t begin = m_pos;
        while (m_pos < m_text.size() && IsWordChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == begin)
            return false;
        const std::string_view word = m_text.substr(begin, m_pos - begin);
        // Only the bare word, in any letter case, means empty text; in quotes it was already
        // returned above as five letters.
        out->text = EqualsNoCase(word, "BLANK") ? std::string() : std::string(word);
        return true;
    }

    std::string_view m_text;
    const CConditionValues* m_values;
    size_t m_pos = 0;
};

} // namespace

// False covers a blank expression, a malformed one and one that evaluates to false; the other two
// functions tell these cases apart.
bool ConditionHolds(std::string_view expression, const CConditionValues& values) {
    if (IsCatchAllCondition(expression))
        return false;
    bool result = false;
    return CConditionParser(expression, &values).Run(&result) && result;
}

// A blank expression is not well formed, since ParsePrimary finds no operand in it.
bool IsConditionWellFormed(std::string_view expression) {
    bool result = false;
    return CConditionParser(expression, nullptr).Run(&result);
}

bool IsCatchAllCondition(std::string_view expression) {
    return Trim(expression).empty();
}
