// The command line of halvo taken apart: options, words, NAME=VALUE pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CCliArguments {
    std::string m_command;
    std::vector<std::string> m_words; // after the command, options removed
    bool m_json = false;
    bool m_vm = false;
    bool m_all = false;
    bool m_help = false;
    bool m_composed = false; // paths as the module composes them (backslashes)
};

// Options may stand anywhere; "--" ends them. False with a message for an
// unknown option.
bool ParseCliArguments(const std::vector<std::string>& args, CCliArguments& parsed, std::string& error);

// NAME=VALUE: the name is an identifier (letters, digits, underscore, not
// starting with a digit), the value everything after the first '='.
bool ParseParameterPair(const std::string& word, std::pair<std::string, std::string>& pair,
                        std::string& error);
