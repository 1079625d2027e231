// Writing and reading default-assignment tables for the tests, through the
// component's own interface.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct CTableEntry {
    std::string file;
    std::string condition;
    bool operator==(const CTableEntry& other) const {
        return file == other.file && condition == other.condition;
    }
};

struct CTableComponent {
    CTableComponent(std::string n, std::vector<CTableEntry> e = {}, std::vector<std::string> p = {})
        : name(std::move(n)), entries(std::move(e)), parameters(std::move(p)) {}
    std::string name;
    std::vector<CTableEntry> entries;
    std::vector<std::string> parameters;
};

// Replaces the file with a table holding exactly these components.
void WriteDefaultTable(const std::string& path, const std::vector<CTableComponent>& components);
// The entries of one component, or nothing when the table lacks it.
std::optional<std::vector<CTableEntry>> ReadDefaultComponent(const std::string& path,
                                                             const std::string& name);

// The condition an entry stores for CpEquipmentClass == value.
std::string ClassIs(const std::string& value);

std::ostream& operator<<(std::ostream& out, const CTableEntry& entry);
