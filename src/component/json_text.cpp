/*
 * Turns text into JSON string literals and hex digits and back, and checks parsed table files
 * before their content is used. Reading starts with a CParserLease, which borrows one parser per
 * thread; ParseTableFile parses into it and hands on the top object once format and version match,
 * and the lease must outlive the use of that object. Writing starts with HeaderLine and goes
 * through PutString, which shares its UTF-8 check with IsUtf8, so both agree on which bytes are
 * well formed.
 */
#include "component/json_text.h"

#include "component/ascii_text.h"

#include <cstring>

namespace halvo_json {

namespace {

// The thread's parser keeps its buffers (some fourteen times the document)
// between reads of documents up to this size, so that reloading a tree of
// some 20,000 files is not slowed by fresh memory; a larger document's
// buffers go with its read.
constexpr size_t kKeptCapacity = size_t{2} << 20;

thread_local std::unique_ptr<simdjson::dom::parser> t_parser;
// Set while a lease holds t_parser; it keeps a nested lease from parsing over the outer one's
// document.
thread_local bool t_parserBusy = false;

std::unique_ptr<simdjson::dom::parser> MakeParser() {
    auto parser = std::make_unique<simdjson::dom::parser>();
    // Allocated up front because this is where the depth limit is set. If that fails, a plain
    // parser with the library's default depth is returned, so the result is never null.
    if (parser->allocate(1 << 16, kMaxJsonDepth) != simdjson::SUCCESS)
        return std::make_unique<simdjson::dom::parser>();
    return parser;
}

// Length of the valid UTF-8 sequence at p, 0 when there is none.
size_t Utf8Length(const unsigned char* p, size_t left) {
    // Reads p[0] unchecked, so left must be at least 1.
    const unsigned char c = p[0];
    size_t n = 0;
    unsigned int min = 0;
    unsigned int code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (left < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, surrogates and codes past the Unicode range: E0 80 80 gives 0, below
    // the minimum 0x800, and ED A0 80 gives 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

CParserLease::CParserLease() {
    if (t_parserBusy) {
        m_own = MakeParser();
        m_parser = m_own.get();
        return;
    }
    if (!t_parser)
        t_parser = MakeParser();
    // Set only once the parser exists: if MakeParser throws, no destructor runs to clear the flag.
    t_parserBusy = true;
    m_parser = t_parser.get();
}

CParserLease::~CParserLease() {
    // A nested lease leaves the flag alone, as it still belongs to the outer lease.
    if (m_own)
        return;
    t_parserBusy = false;
    if (t_parser->capacity() > kKeptCapacity)
        t_parser.reset();
}

void ReleaseKeptParser() {
    // During a lease nothing is freed, since the lease holds a bare pointer to this parser.
    if (!t_parserBusy)
        t_parser.reset();
}

bool ParseTableFile(CParserLease& lease, const char* data, size_t size, std::string_view format,
                    simdjson::dom::object* top, size_t room) {
    simdjson::dom::element doc;
    // The first comparison keeps the unsigned subtraction from wrapping; with the default room of
    // 0 the bytes are copied.
    const bool padded = room >= size && room - size >= simdjson::SIMDJSON_PADDING;
    if (lease.Get().parse(data, size, !padded).get(doc) != simdjson::SUCCESS)
        return false;
    if (doc.get_object().get(*top) != simdjson::SUCCESS)
        return false;
    // From here on top is already filled, so callers may use it only when the result is true.
    std::string_view kind;
    int64_t version = 0;
    if ((*top)["format"].get_string().get(kind) != simdjson::SUCCESS || kind != format)
        return false;
    // Only the integer 1 passes; a missing version, "1" or 1.0 fails.
    if ((*top)["version"].get_int64().get(version) != simdjson::SUCCESS || version != kFormatVersion)
        return false;
    return true;
}

bool IsBlank(const QByteArray& bytes) {
    for (char c : bytes) {
        if (!halvo_text::IsSpace(c))
            return false;
    }
    return true;
}

namespace {

// The bytes a JSON string holds as they are: printable ASCII other than the
// quote and the backslash.
struct CPlainBytes {
    bool bytes[256] = {};
    constexpr CPlainBytes() {
        // 0x7F counts as plain too, while bytes from 0x80 up stay false and so reach the UTF-8
        // check in PutString.
        for (int c = 0x20; c < 0x80; ++c)
            bytes[c] = c != '"' && c != '\\';
    }
};
constexpr CPlainBytes kPlain;

} // namespace

char* PutString(char* out, std::string_view text, bool* utf8) {
    static const char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool valid = true;
    *out++ = '"';
    for (size_t i = 0; i < n;) {
        // Printable ASCII other than the quote and the backslash, mostly the
        // whole text, goes in one piece.
        while (i < n && kPlain.bytes[p[i]])
            *out++ = static_cast<char>(p[i++]);
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            *out++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *out++ = static_cast<char>(c);
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 15];
            }
            ++i;
            continue;
        }
        const size_t len = Utf8Length(p + i, n - i);
        if (len > 0) {
            std::memcpy(out, p + i, len);
            out += len;
            i += len;
        } else {
            // Just this one byte is taken as Latin-1 and the next is checked afresh: E9 on its own
            // becomes C3 A9.
            valid = false;
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    *out++ = '"';
    if (utf8)
        *utf8 = valid;
    return out;
}

void AppendString(std::string& out, std::string_view text) {
    const size_t at = out.size();
    // Grows to the worst case, then cuts back to what was written: "ab" takes 14 bytes at first
    // and keeps 4. The text must not point into out, whose buffer may move here.
    out.resize(at + MaxStringSize(text.size()));
    char* end = PutString(&out[at], text);
    out.resize(static_cast<size_t>(end - out.data()));
}

bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t len = Utf8Length(p + i, text.size() - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string ToHex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast, a negative char would index outside kHex.
        const auto u = static_cast<unsigned char>(c);
        out += kHex[u >> 4];
        out += kHex[u & 15];
    }
    return out;
}

bool FromHex(std::string_view hex, std::string* bytes) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    // Built aside, so bytes stays untouched when a later digit is bad; "4f" gives 4 * 16 + 15 =
    // 79.
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
    }
    *bytes = std::move(out);
    return true;
}

// Stops after the key's colon; the caller adds the value and the closing brace.
std::string HeaderLine(std::string_view format, std::string_view key) {
    std::string line = "{\"format\":";
    AppendString(line, format);
    line += ",\"version\":";
    line += std::to_string(kFormatVersion);
    line += ',';
    AppendString(line, key);
    line += ':';
    return line;
}

bool GetString(simdjson::dom::element value, std::string* out) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return false;
    // Copied out of the parser's buffers, so the string outlives the next parse; on failure out
    // keeps its old value.
    out->assign(text.data(), text.size());
    return true;
}

bool GetInt(simdjson::dom::element value, long long* out) {
    int64_t number = 0;
    // Fractions and numbers beyond the signed 64-bit range fail rather than being rounded or cut.
    if (value.get_int64().get(number) != simdjson::SUCCESS)
        return false;
    *out = number;
    return true;
}

} // namespace halvo_json
