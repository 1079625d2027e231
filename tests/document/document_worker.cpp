// The document functions in a process without a widget application, as a
// tool or a service calls them: document_worker read|write PATH prints the
// function's result.
#include <halvo/halvo.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    HALVODOCDATA data;
    std::memset(&data, 0, sizeof data);
    const int result = std::strcmp(argv[1], "read") == 0 ? HalvoReadPIDDocument(argv[2], &data)
                                                         : HalvoWritePIDDocument(argv[2], &data);
    std::printf("%d\n", result);
    return 0;
}
