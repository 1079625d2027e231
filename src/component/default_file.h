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

// Finds one component (name ignoring case) by its line, parsing only that
// line, with exactly the answer the whole parse gives: the line scan is
// taken only for a file proven to hold one component per line, named once
// at its start, and to parse whole. The proof costs a whole parse; it is
// remembered for the file's version when stamp tells one (a settled one).
EComponentScan ScanDefaultFile(const char* data, size_t size, std::string_view name, CDroskComponent* result,
                               const CFileStamp* stamp = nullptr);

// Whether the bytes parse whole and hold one component per line as the
// writer lays them out (no component sharing a line, none spread over
// several, each named once at its start).
bool HasComponentLineLayout(const char* data, size_t size);

// The component as one line, without line end.
void AppendComponentLine(const CDroskComponent& component, std::string* out);

// The whole file from component lines as AppendComponentLine makes them.
std::string ComposeDefaultFile(const std::vector<const std::string*>& lines);
