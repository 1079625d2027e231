/*
 * Holds a set of named tables of text cells in memory and moves the whole set from and to one JSON
 * file. Open replaces the set with what the file holds, callers then look up, sort and extend the
 * tables, and nothing reaches the disk until Save. The file object owns its tables, so a table
 * pointer it hands out ends with the next Open or with the object itself.
 */
#include <halvo/component.h>

#include "component/ascii_text.h"
#include "component/json_text.h"
#include "platform/file_system.h"

#include <algorithm>

using halvo_text::EqualsNoCase;
using halvo_text::View;

namespace {

constexpr std::string_view kTablesFormat = "halvo-tables";

// Sort order of a field: empty text first, then numbers by value, then
// other texts ignoring case.
int CompareFields(std::string_view a, std::string_view b) {
    // The rank settles fields of different kinds: an empty field (0) comes before "10" (1), which
    // comes before "A1" (2). Only fields of equal rank are compared by content.
    const int rankA = a.empty() ? 0 : (halvo_text::ParseNumber(a, nullptr) ? 1 : 2);
    const int rankB = b.empty() ? 0 : (halvo_text::ParseNumber(b, nullptr) ? 1 : 2);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Numbers compare by value, so "9" comes before "10", which a text comparison would turn
    // round.
    if (rankA == 1) {
        double x = 0;
        double y = 0;
        halvo_text::ParseNumber(a, &x);
        halvo_text::ParseNumber(b, &y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return halvo_text::CompareNoCase(a, b);
}

// Tables are appended as they are read, so a failure halfway leaves the earlier ones in *tables;
// the caller has to discard them. Members with other names are passed over.
bool LoadTables(const char* data, size_t size, std::vector<std::unique_ptr<CZaTable>>* tables) {
    // The parsed elements point into the parser's memory, so the lease must live until the last of
    // them has been read.
    halvo_json::CParserLease lease;
    simdjson::dom::object top;
    if (!halvo_json::ParseTableFile(lease, data, size, kTablesFormat, &top))
        return false;
    simdjson::dom::array list;
    if (top["tables"].get_array().get(list) != simdjson::SUCCESS)
        return false;
    std::string text;
    std::vector<std::string> fields;
    for (simdjson::dom::element element : list) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return false;
        auto table = std::make_unique<CZaTable>();
        // Members may come in any order. A repeated name overwrites the one before, while a
        // repeated rows member adds its rows to those already there.
        for (auto member : object) {
            const std::string_view key = member.key;
            if (key == "name") {
                if (!halvo_json::GetString(member.value, &text))
                    return false;
                table->SetName(text.c_str());
            } else if (key == "rows") {
                simdjson::dom::array rows;
                if (member.value.get_array().get(rows) != simdjson::SUCCESS)
                    return false;
                for (simdjson::dom::element row : rows) {
                    simdjson::dom::array cells;
                    if (row.get_array().get(cells) != simdjson::SUCCESS)
                        return false;
                    fields.clear();
                    for (simdjson::dom::element cell : cells) {
                        // One cell that is not a string rejects the whole file, not just its row.
                        if (!halvo_json::GetString(cell, &text))
                            return false;
                        fields.push_back(text);
                    }
                    table->AppendRow(fields);
                }
            }
        }
        tables->push_back(std::move(table));
    }
    return true;
}

} // namespace

CZaTable::CZaTable() = default;
CZaTable::~CZaTable() = default;

const char* CZaTable::GetName() const {
    return m_name.c_str();
}
void CZaTable::SetName(const char* name) {
    m_name = name ? name : "";
}

// Columns count from 1; a smaller number leaves the order as it is.
void CZaTable::Sort(int column, int ascending) {
    if (column < 1)
        return;
    const auto c = static_cast<size_t>(column - 1);
    auto field = [c](const std::vector<std::string>& row) {
        // A row too short to have this column counts as empty there, so it comes first in
        // ascending order and last in descending.
        return c < row.size() ? std::string_view(row[c]) : std::string_view();
    };
    // Rows that compare equal keep their order in both directions, because descending turns the
    // test round instead of reversing the result. Sorting by a minor column and then by a major
    // one therefore gives a combined order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        const int order = CompareFields(field(a), field(b));
        return ascending ? order < 0 : order > 0;
    });
}

int CZaTable::GetRowCount() const {
    return static_cast<int>(m_rows.size());
}

// Rows and columns count from 1. Null means there is no such cell, while an empty cell gives an
// empty string; Save relies on this difference to find the end of a row.
const char* CZaTable::GetField(int row, int column) const {
    if (row < 1 || row > GetRowCount() || column < 1)
        return nullptr;
    const auto& fields = m_rows[static_cast<size_t>(row - 1)];
    if (static_cast<size_t>(column) > fields.size())
        return nullptr;
    return fields[static_cast<size_t>(column - 1)].c_str();
}

// Rows are stored as given, without padding, so rows of one table may differ in length.
void CZaTable::AppendRow(const std::vector<std::string>& fields) {
    m_rows.push_back(fields);
}

CZaTableFile::CZaTableFile() = default;
CZaTableFile::~CZaTableFile() = default;

// Returns 1 on success and 0 otherwise. The tables held before are gone either way.
int CZaTableFile::Open(const char* path, bool /*readOnly*/, bool /*shared*/) {
    // Both flags are accepted for the callers' sake: a table file is read
    // whole and saving always replaces it atomically.
    m_tables.clear();
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(path, &ok);
    // An empty file counts as a failed open, though Save is willing to write over a blank one.
    if (!ok || bytes.isEmpty())
        return 0;
    if (!LoadTables(bytes.constData(), static_cast<size_t>(bytes.size()), &m_tables)) {
        m_tables.clear();
        return 0;
    }
    return 1;
}

// The first match wins, ignoring case. When a loaded file has two names that differ only in case,
// the second table is reached only through GetTableAt.
CZaTable* CZaTableFile::GetTable(const char* name) {
    for (const auto& table : m_tables) {
        if (EqualsNoCase(table->GetName(), View(name)))
            return table.get();
    }
    return nullptr;
}

CZaTable* CZaTableFile::AddTable(const char* name) {
    if (CZaTable* existing = GetTable(name))
        return existing;
    // The vector holds pointers, so its growth does not move the tables and pointers handed out
    // earlier stay good.
    m_tables.push_back(std::make_unique<CZaTable>());
    m_tables.back()->SetName(name);
    return m_tables.back().get();
}

int CZaTableFile::GetTableCount() const {
    return static_cast<int>(m_tables.size());
}

// Tables count from 0, unlike the rows and columns inside them.
CZaTable* CZaTableFile::GetTableAt(int index) {
    if (index < 0 || index >= GetTableCount())
        return nullptr;
    return m_tables[static_cast<size_t>(index)].get();
}

int CZaTableFile::Save(const char* path) {
    // {"format":"halvo-tables","version":1,"tables":[
    // {"name":"SYMBOLS","rows":[
    // ["f1","f2"],
    // ...
    // ]},
    // ...
    // ]}
    std::string out = halvo_json::HeaderLine(kTablesFormat, "tables") + "[\n";
    for (size_t t = 0; t < m_tables.size(); ++t) {
        const CZaTable& table = *m_tables[t];
        out += "{\"name\":";
        halvo_json::AppendString(out, table.GetName());
        out += ",\"rows\":[";
        const int rows = table.GetRowCount();
        for (int r = 1; r <= rows; ++r) {
            out += r == 1 ? "\n[" : ",\n[";
            // The loop ends at the first null, so empty cells in the middle of a row are written
            // and a row without cells becomes [].
            for (int c = 1; const char* field = table.GetField(r, c); ++c) {
                if (c > 1)
                    out += ',';
                halvo_json::AppendString(out, field);
            }
            out += ']';
        }
        out += rows > 0 ? "\n]}" : "]}";
        out += t + 1 < m_tables.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    // A file this cannot read (another kind, a later version, hand-broken)
    // is left for its owner rather than replaced.
    bool exists = false;
    const QByteArray old = CFileSystem::ReadFile(path, &exists);
    // The path names a file that could not be read, so its content is unknown and it is not
    // replaced. A path with no file at all goes on to the write.
    if (!exists && CFileSystem::IsFile(path))
        return 0;
    if (exists && !halvo_json::IsBlank(old)) {
        // Loaded only to see whether it parses; the tables in it are dropped, not merged.
        std::vector<std::unique_ptr<CZaTable>> probe;
        if (!LoadTables(old.constData(), static_cast<size_t>(old.size()), &probe))
            return 0;
    }
    return CFileSystem::WriteFileAtomic(path, QByteArray::fromStdString(out)) ? 1 : 0;
}
