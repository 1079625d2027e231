// A fuzzed table file (symbols and types): opened, sorted, saved and opened
// again, it must hold the same rows; a file that does not open is kept.
#include "fuzz_support.h"

#include <halvo/component.h>

#include <unistd.h>

using namespace halvo_fuzz;

namespace {

// Rows and columns count from 1, and a row ends at its first null field, so an empty field still
// leaves its bar. A table X with the one row a, b becomes the line "T X" and then the line "
// a|b|".
std::string Describe(CZaTableFile& file) {
    std::string out;
    for (int t = 0; t < file.GetTableCount(); ++t) {
        CZaTable* table = file.GetTableAt(t);
        out += std::string("T ") + table->GetName() + '\n';
        for (int row = 1; row <= table->GetRowCount(); ++row) {
            out += ' ';
            for (int column = 1; const char* field = table->GetField(row, column); ++column)
                out += std::string(field) + '|';
            out += '\n';
        }
        // Probes just past the edges: row 0, the row after the last, and column 0. In a table
        // without rows the second probe is row 1.
        Check(table->GetField(0, 1) == nullptr && table->GetField(table->GetRowCount() + 1, 1) == nullptr &&
                  table->GetField(1, 0) == nullptr,
              "a field outside the table");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string folder = ScratchFolder();
    const std::string path = folder + "/SYMBOLS.tbl";
    // Removed before each run, so the second Open below can read only what this run saved.
    const std::string again = folder + "/AGAIN.tbl";
    // Gives 0 to 4, so a first byte of 7 sorts by column 2. The remaining bytes are the table
    // file.
    const int sortColumn = data[0] % 5;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    WriteBytes(path, std::string_view(bytes.constData(), size - 1));
    ::unlink(again.c_str());

    CZaTableFile file;
    if (!file.Open(path.c_str(), true, true)) {
        Check(file.GetTableCount() == 0, "a failed open left tables");
        // Gives the save something to write. It may succeed only where the file held nothing but
        // whitespace; otherwise the bytes on disk must stay as they were.
        file.AddTable("X")->AppendRow({"a", "b"});
        if (!file.Save(path.c_str()))
            Check(ReadBytes(path) == bytes, "a failed save changed the file");
        else
            Check(bytes.trimmed().isEmpty(), "a file that does not open was replaced");
        return 0;
    }
    for (int t = 0; t < file.GetTableCount(); ++t) {
        CZaTable* table = file.GetTableAt(t);
        const int rows = table->GetRowCount();
        table->Sort(sortColumn, 1);
        Check(table->GetRowCount() == rows, "sorting changed the number of rows");
        // Sorted means no row is before one it should follow.
        CZaTable copy = *table;
        // Sorting a sorted copy must move nothing: if equal rows changed places, this second pass
        // would differ from the first in columns 1 to 3.
        copy.Sort(sortColumn, 1);
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= 3; ++column) {
                const char* a = table->GetField(row, column);
                const char* b = copy.GetField(row, column);
                // Nullness is compared first, so the string comparison runs only when both fields
                // exist.
                Check((a == nullptr) == (b == nullptr) && (!a || std::string(a) == b),
                      "sorting is not stable");
            }
    }
    // Taken after the sorting, so the round trip has to keep the sorted order as well.
    const std::string before = Describe(file);
    Check(file.Save(again.c_str()) == 1, "an opened table file cannot be saved");
    CZaTableFile back;
    Check(back.Open(again.c_str(), true, true) == 1, "a saved table file does not open");
    Check(Describe(back) == before, "the tables changed on their way through a file");
    return 0;
}
