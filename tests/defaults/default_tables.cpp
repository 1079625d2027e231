/*
 * Turns plain lists of components and entries into a saved table and back, so that tests can state
 * and compare table contents as values. Both directions go through CDroskDefault, so a test that
 * reads a table back also depends on the component's own loading. Conditions travel as text and
 * are compared as text.
 */
#include "default_tables.h"

#include <halvo/component.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <ostream>

// A failed assertion ends only this function; the calling test carries on unless it checks for
// fatal failures.
void WriteDefaultTable(const std::string& path, const std::vector<CTableComponent>& components) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
    CDroskDefault table;
    for (const CTableComponent& c : components) {
        CDroskComponent* added = table.AddComponent(c.name.c_str());
        ASSERT_NE(added, nullptr);
        for (const std::string& parameter : c.parameters)
            added->AddParameter(parameter.c_str());
        for (const CTableEntry& e : c.entries)
            ASSERT_NE(added->InsertItem(e.file.c_str(), e.condition.c_str(), nullptr), nullptr);
    }
    ASSERT_TRUE(table.SaveDefault(path.c_str())) << path;
}

std::optional<std::vector<CTableEntry>> ReadDefaultComponent(const std::string& path,
                                                             const std::string& name) {
    CDroskDefault table;
    table.OpenDefault(path.c_str());
    CDroskComponent* found = table.GetComponent(name.c_str());
    // Keeps a missing component apart from one that is present without entries, which gives an
    // empty vector.
    if (!found)
        return std::nullopt;
    std::vector<CTableEntry> entries;
    for (int i = 0; i < found->GetItemCount(); ++i) {
        CDroskComponentItem* item = found->GetItem(i);
        entries.push_back({item->GetFile(), item->GetCondition()->GetCondition()});
    }
    return entries;
}

std::string ClassIs(const std::string& value) {
    return "[CpEquipmentClass] == \"" + value + "\"";
}

std::ostream& operator<<(std::ostream& out, const CTableEntry& entry) {
    return out << "{" << entry.file << ", " << entry.condition << "}";
}
