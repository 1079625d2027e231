// One of several processes that set project defaults at the same time:
// default_edit_worker PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST STEP COUNT
// sets the file "f<n>.pid" for CpEquipmentClass = K<n>, n = FIRST, FIRST +
// STEP, ... (COUNT values), so that the processes' entries interleave.
// It starts when a line arrives on standard input, so that all start together.
#include <halvo/halvo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST STEP COUNT\n", argv[0]);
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
