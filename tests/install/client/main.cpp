// Calls every library-location function of the installed module against the
// settings folder the check wrote, and the component's registry utility.
#include <halvo/component.h>
#include <halvo/halvo.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counts mismatches over the whole run; main turns it into the exit status, so one failure does
// not stop the later checks.
int g_failures = 0;

// Results are compared only as zero or non-zero, so any non-zero value satisfies a wanted 1. The
// text must match exactly.
void Expect(const char* name, int result, const char* buffer, int wantResult, const std::string& want) {
    const bool ok = (result != 0) == (wantResult != 0) && want == buffer;
    std::printf("%-32s %d \"%s\"%s\n", name, result, buffer, ok ? "" : "   <-- unexpected");
    if (!ok)
        ++g_failures;
}

} // namespace

int main() {
    // Folders are expected as registered, with forward slashes, yet a table name is joined to them
    // with a backslash.
    struct {
        const char* name;
        int (*fn)(char*, int);
        const char* want;
    } const cases[] = {
        {"HalvoGetSysPIDPath", HalvoGetSysPIDPath, "/srv/halvo/sys/Drawings"},
        {"HalvoGetUserPIDPath", HalvoGetUserPIDPath, "/srv/halvo/user/Drawings"},
        {"HalvoGetSysVMPath", HalvoGetSysVMPath, "/srv/halvo/sys/VolMods"},
        {"HalvoGetUserVMPath", HalvoGetUserVMPath, "/srv/halvo/user/VolMods"},
        {"HalvoGetSysPIDFile", HalvoGetSysPIDFile, "/srv/halvo/sys/Drawings\\MASTER.tbl"},
        {"HalvoGetUserPIDFile", HalvoGetUserPIDFile, "/srv/halvo/user/Drawings\\MASTER.tbl"},
        {"HalvoGetSysVMFile", HalvoGetSysVMFile, "/srv/halvo/sys/VolMods\\VMASTER.tbl"},
        {"HalvoGetUserVMFile", HalvoGetUserVMFile, "/srv/halvo/user/VolMods\\VMASTER.tbl"},
        {"HalvoGetSysDefaultPIDFile", HalvoGetSysDefaultPIDFile, "/srv/halvo/sys/Drawings\\PNIDCROS.tbl"},
        {"HalvoGetUserDefaultPIDFile", HalvoGetUserDefaultPIDFile, "/srv/halvo/user/Drawings\\PNIDCROS.tbl"},
        {"HalvoGetSysDefaultVMFile", HalvoGetSysDefaultVMFile, "/srv/halvo/sys/VolMods\\VMCROS.tbl"},
        {"HalvoGetUserDefaultVMFile", HalvoGetUserDefaultVMFile, "/srv/halvo/user/VolMods\\VMCROS.tbl"},
        {"HalvoGetProjectPIDPath", HalvoGetProjectPIDPath, "/srv/projects/North Field"},
        {"HalvoGetProjectVMPath", HalvoGetProjectVMPath, "/srv/projects/North Field"},
        {"HalvoGetProjectDefaultPIDFile", HalvoGetProjectDefaultPIDFile,
         "/srv/projects/North Field\\PNIDCROS.tbl"},
        {"HalvoGetProjectDefaultVMFile", HalvoGetProjectDefaultVMFile,
         "/srv/projects/North Field\\VMCROS.tbl"},
    };
    for (const auto& c : cases) {
        char buffer[260];
        // Filled with x so that a text the function did not write or terminate cannot pass for a
        // correct one.
        std::memset(buffer, 'x', sizeof buffer);
        const int result = c.fn(buffer, sizeof buffer);
        Expect(c.name, result, buffer, 1, c.want);
        char small[8];
        std::memset(small, 'x', sizeof small);
        // A capacity of 6 leaves room for five characters and the terminator:
        // "/srv/halvo/sys/Drawings" is cut to "/srv/". A cut text still counts as success.
        Expect(c.name, c.fn(small, 6), small, 1, std::string(c.want).substr(0, 5));
        // The terminator belongs at index 5, so index 6 is the first byte beyond the stated
        // capacity. The array has 8 bytes, which keeps this guard inside it.
        if (small[6] != 'x') {
            std::printf("%s wrote past its capacity\n", c.name);
            ++g_failures;
        }
    }

    char folder[64];
    Expect("ZaRegGetInstallDir", ZaRegGetInstallDir("HelpDir", folder, sizeof folder), folder, 1,
           "/srv/halvo/help");
    // One entry goes in and its text and number must come back. The null test stands before
    // strcmp, which must not be given a null pointer.
    CStrList list;
    list.Append("CpEquipmentClass", 3);
    unsigned long long value = 0;
    const char* text = list.GetTextAt(0, &value);
    if (list.GetLength() != 1 || !text || std::strcmp(text, "CpEquipmentClass") != 0 || value != 3) {
        std::printf("CStrList does not keep its entry\n");
        ++g_failures;
    }
    std::printf("%d failure(s)\n", g_failures);
    // Zero only if every check passed, so a calling script can rely on the exit status.
    return g_failures == 0 ? 0 : 1;
}
