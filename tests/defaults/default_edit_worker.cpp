// One of several processes that set project defaults at the same time:
// default_edit_worker PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST COUNT
// sets the file "f<n>.pid" for CpEquipmentClass = K<n>, n from FIRST on.
// It starts when a line arrives on standard input, so that all start together.
#include <halvo/halvo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PROJECT_TABLE SYSTEM_TABLE COMPONENT FIRST COUNT\n", argv[0]);
        return 2;
    }
    std::getchar();
    const int first = std::atoi(argv[4]);
    const int count = std::atoi(argv[5]);
    for (int n = first; n < first + count; ++n) {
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
