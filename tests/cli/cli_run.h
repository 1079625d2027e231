// Runs the built halvo program and takes what it says.
#pragma once

#include <string>
#include <vector>

struct CRun {
    int exitCode = -1; // -1: it did not end normally within a minute
    std::string out;
    std::string err;
};

CRun RunHalvo(const std::vector<std::string>& args);
