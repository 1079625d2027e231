/*
 * Sorts the raw argument words into flags, a command and its words in one left-to-right pass, and
 * splits a single word at its '='. Both functions print nothing: on failure they return false and
 * leave a message for the caller to show.
 */
#include "arguments.h"

#include <cctype>

namespace {

// The casts keep the character tests defined for negative chars, such as UTF-8 bytes.
bool IsIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

} // namespace

bool ParseCliArguments(const std::vector<std::string>& args, CCliArguments& parsed, std::string& error) {
    parsed = CCliArguments();
    bool options = true;
    for (const std::string& arg : args) {
        // A second "--" is an ordinary word.
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            parsed.m_help = true;
        } else if (options && arg == "--json") {
            parsed.m_json = true;
        } else if (options && arg == "--vm") {
            parsed.m_vm = true;
        } else if (options && arg == "--all") {
            parsed.m_all = true;
        } else if (options && arg == "--composed") {
            parsed.m_composed = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1 and so passes as a word.
            error = "unknown option '" + arg + "'";
            return false;
        } else if (parsed.m_command.empty()) {
            parsed.m_command = arg;
        } else {
            parsed.m_words.push_back(arg);
        }
    }
    return true;
}

bool ParseParameterPair(const std::string& word, std::pair<std::string, std::string>& pair,
                        std::string& error) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
        error = "'" + word + "' is not NAME=VALUE";
        return false;
    }
    pair.first = word.substr(0, equals);
    // "A=b=c" gives A and "b=c"; "A=" gives an empty value, which is accepted.
    pair.second = word.substr(equals + 1);
    if (!IsIdentifier(pair.first)) {
        error = "'" + pair.first + "' is not a parameter name";
        return false;
    }
    return true;
}
