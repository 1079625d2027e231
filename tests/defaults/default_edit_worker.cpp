// Another process editing default tables, for the tests of editors in
// several processes:
//   default_edit_worker PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST STEP COUNT
// sets the file "f<n>.pid" for CpEquipmentClass = K<n>, n = FIRST, FIRST +
// STEP, ... (COUNT values), so that the processes' entries interleave. It
// starts when a line arrives on standard input, so that all start together.
//   default_edit_worker --add-entry TABLE COMPONENT FILE CONDITION
// appends one entry to the component (added when the table lacks it) in one
// locked read-change-save, at once.
#include <halvo/component.h>
#include <halvo/halvo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int AddEntry(const char* table, const char* component, const char* file, const char* condition) {
    CDroskDefault defaults;
    defaults.OpenDefaultForEdit(table);
    CDroskComponent* entries = defaults.AddComponent(component);
    if (!entries || !entries->InsertItem(file, condition, nullptr) || !defaults.SaveDefault(table)) {
        std::fprintf(stderr, "adding %s to %s failed\n", file, component);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--add-entry") == 0)
        return AddEntry(argv[2], argv[3], argv[4], argv[5]);
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST STEP COUNT\n"
                     "       %s --add-entry TABLE COMPONENT FILE CONDITION\n",
                     argv[0], argv[0]);
        return 2;
    }
    std::getchar();
    const int first = std::atoi(argv[4]);
    const int step = std::atoi(argv[5]);
    const int count = std::atoi(argv[6]);
    for (int i = 0, n = first; i < count; ++i, n += step) {
        CStrList names, values;
        names.Append("CpEquipmentClass");
        values.Append(("K" + std::to_string(n)).c_str());
        const std::string file = "f" + std::to_string(n) + ".pid";
        if (!HalvoSetDefaultPID(argv[1], "", argv[2], argv[3], names, values, file.c_str())) {
            std::fprintf(stderr, "setting K%d failed\n", n);
            return 1;
        }
    }
    return 0;
}
