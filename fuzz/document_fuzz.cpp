// The library document file: a fuzzed file read, written and read again
// gives the same record; a fuzzed record written and read back gives its
// fields as one line each, cut to the field.
#include "fuzz_support.h"

#include <halvo/halvo.h>

#include <cstring>

using namespace halvo_fuzz;

namespace {

std::string Describe(const HALVODOCDATA& d) {
    std::string out;
    for (const char* text : {d.szSysMasterFile, d.szSysPath, d.szSysDefaultFile, d.szSysTitle,
                             d.szUserMasterFile, d.szUserPath, d.szUserDefaultFile, d.szUserTitle}) {
        Check(std::memchr(text, 0, 260) != nullptr, "an unterminated field");
        out += std::string(text) + '\n';
    }
    out += std::to_string(d.bSysReadOnly) + ' ' + std::to_string(d.bUserReadOnly) + ' ' +
           std::to_string(d.nLibraryKind) + (d.pfnNotify ? " notify" : "");
    return out;
}

// A field as the file keeps it: up to the first line break, at most 259 characters.
std::string Kept(const char* text) {
    std::string s(text, strnlen(text, 259));
    return s.substr(0, s.find_first_of("\r\n"));
}

void Notify(long long, unsigned int) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file that cannot be read is reported in a message box.
    InitWidgets();
    const std::string folder = ScratchFolder();
    const std::string path = folder + "/library.pid";
    const std::string again = folder + "/again.pid";
    WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));

    HALVODOCDATA read;
    std::memset(&read, 0x5a, sizeof read);
    const HALVODOCDATA untouched = read;
    if (HalvoReadPIDDocument(path.c_str(), &read)) {
        Check(HalvoWritePIDDocument(again.c_str(), &read) == 1, "a read record cannot be written");
        HALVODOCDATA back;
        std::memset(&back, 0, sizeof back);
        Check(HalvoReadPIDDocument(again.c_str(), &back) == 1, "a written record cannot be read");
        Check(Describe(back) == Describe(read), "the record changed on its way through a file");
    } else {
        Check(std::memcmp(&read, &untouched, sizeof read) == 0, "a failed read changed the record");
    }

    // The input as a record.
    HALVODOCDATA record;
    std::memset(&record, 0, sizeof record);
    CInput fields(data, size);
    char* textFields[] = {record.szSysMasterFile,   record.szSysPath,        record.szSysDefaultFile,
                          record.szSysTitle,        record.szUserMasterFile, record.szUserPath,
                          record.szUserDefaultFile, record.szUserTitle};
    for (char* field : textFields) {
        const std::string text = fields.Text(255);
        std::memcpy(field, text.data(), text.size());
    }
    record.bSysReadOnly = fields.Byte();
    record.bUserReadOnly = fields.Byte();
    record.nLibraryKind = fields.Byte() - 128;
    record.pfnNotify = fields.Byte() & 1 ? Notify : nullptr;
    Check(HalvoWritePIDDocument(again.c_str(), &record) == 1, "a record cannot be written");
    HALVODOCDATA back;
    std::memset(&back, 0, sizeof back);
    Check(HalvoReadPIDDocument(again.c_str(), &back) == 1, "a written record cannot be read");
    std::string expected;
    for (const char* field : textFields)
        expected += Kept(field) + '\n';
    expected += std::to_string(record.bSysReadOnly) + ' ' + std::to_string(record.bUserReadOnly) + ' ' +
                std::to_string(record.nLibraryKind) + (record.pfnNotify ? " notify" : "");
    Check(Describe(back) == expected, "a record read back otherwise");
    return 0;
}
