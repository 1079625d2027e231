// The default-assignment table file:
//   {"format":"halvo-defaults","version":1,"components":[
//   {"name":"P","parameters":["..."],"entries":[{"file":"x.xml","condition":"...","data":0}]},
//   ...
//   ]}
// one component per line, so that a look-up can find its component's line
// without parsing the rest, and diffs stay small.
#pragma once

#include <halvo/component.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using CComponentList = std::vector<std::unique_ptr<CDroskComponent>>;

// Parses a whole file; false (list empty) when it is not a default table.
bool LoadDefaultFile(const char* data, size_t size, CComponentList* components);

enum class EComponentScan {
    Found,    // the component's line parsed into the result
    Absent,   // the file has the layout but not the component
    Broken,   // the file has the layout but the component's line is not valid
    NoLayout, // not laid out as this writer writes; parse it whole instead
};

struct CFileStamp;

// A component line of a file laid out as written: its place in the file.
struct CComponentLineRef {
    size_t offset = 0;
    size_t size = 0;
};

// The name of a component line as stored (escapes kept); false for a line
// that does not start with one.
bool ComponentLineRawName(std::string_view line, std::string_view* raw);

// Receives the component lines of a scan in order, each while it is at hand.
class CComponentLineSink {
public:
    virtual ~CComponentLineSink() = default;
    virtual void Add(const CComponentLineRef& line) = 0;
};

// Finds one component (name ignoring case) by its line, parsing only that
// line, with exactly the answer the whole parse gives: the line scan is
// taken only for a file proven to hold one component per line, named once
// at its start, and to parse whole (else NoLayout). The proof parses every
// line, building no component; it is remembered for the file's version when
// stamp tells one (one that is not racy). lines, when given, receives every component line; it
// has had them all when the result is Found or Absent, and then names
// exactly the components of the file.
EComponentScan ScanDefaultFile(const char* data, size_t size, std::string_view name, CDroskComponent* result,
                               CComponentLineSink* lines = nullptr, const CFileStamp* stamp = nullptr);

// Whether the bytes parse whole and hold one component per line as the
// writer lays them out (no component sharing a line, none spread over
// several, each named once at its start): each line, parsed alone within
// the whole file's depth limit, reads as a component.
bool HasComponentLineLayout(const char* data, size_t size);

// Parses one component line as the scan parses the line it finds.
bool ParseComponentLine(std::string_view line, CDroskComponent* component);

// The component as one line, without line end.
void AppendComponentLine(const CDroskComponent& component, std::string* out);

// The whole file from component lines as AppendComponentLine makes them.
std::string ComposeDefaultFile(const std::vector<const std::string*>& lines);
