// Reading and writing the component's JSON table files: the header every
// file starts with ({"format": ..., "version": 1}), a reusable simdjson
// parser, and a string writer that keeps the output valid UTF-8.
#pragma once

#include <QByteArray>

#include <simdjson.h>

#include <memory>
#include <string>
#include <string_view>

namespace halvo_json {

constexpr int kFormatVersion = 1;
// The parser depth allows trees some thousand levels deep.
constexpr size_t kMaxJsonDepth = 4096;

// A simdjson parser for one read. The thread's parser is reused, its buffers
// kept while they are small (a large document's are let go with its read);
// a nested read gets a parser of its own.
class CParserLease {
public:
    CParserLease();
    ~CParserLease();
    CParserLease(const CParserLease&) = delete;
    CParserLease& operator=(const CParserLease&) = delete;
    simdjson::dom::parser& Get() { return *m_parser; }

private:
    simdjson::dom::parser* m_parser = nullptr;
    std::unique_ptr<simdjson::dom::parser> m_own;
};

// Lets go of the buffers the thread's parser keeps (a large library closed).
void ReleaseKeptParser();

// Parses bytes as a file of the format and checks its header; top receives
// the whole object. False for anything else (not JSON, other format, later
// version). The element lives as long as the lease's next parse. room: the
// bytes readable from data on; with the parser's padding past size they are
// parsed where they lie instead of copied first.
bool ParseTableFile(CParserLease& lease, const char* data, size_t size, std::string_view format,
                    simdjson::dom::object* top, size_t room = 0);

// True when the bytes are empty apart from white space.
bool IsBlank(const QByteArray& bytes);

// Appends text as a JSON string literal. Bytes that are not UTF-8 are taken
// as Latin-1, so the file always stays readable.
void AppendString(std::string& out, std::string_view text);
// The same at out, which has room for MaxStringSize(text.size()) bytes;
// returns the end of what was written. utf8, when given, tells whether the
// text was well-formed UTF-8.
char* PutString(char* out, std::string_view text, bool* utf8 = nullptr);
constexpr size_t MaxStringSize(size_t length) {
    return 6 * length + 2;
}

// Whether the bytes are well-formed UTF-8, as a JSON text must be.
bool IsUtf8(std::string_view text);
// Bytes as lower-case hexadecimal digits, and back (false for anything else).
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string* bytes);

// The first line of every file: {"format":"<format>","version":1,"<key>":
std::string HeaderLine(std::string_view format, std::string_view key);

// Reads a string member; absent members give the fallback, other types fail.
bool GetString(simdjson::dom::element value, std::string* out);
bool GetInt(simdjson::dom::element value, long long* out);

} // namespace halvo_json
