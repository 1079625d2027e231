// The rows of the set-default dialog, free of any window: the user's working
// copy of one component's user-level defaults as the user and system levels
// resolve them together, the rules that enable the dialog's buttons, the
// changes the buttons make, and the user-table entries the rows stand for.
#pragma once

#include <halvo/component.h>

#include <memory>
#include <string>
#include <vector>

struct CSetDefaultRow {
    std::string file;      // file name without folder and without leading '*'
    std::string location;  // "Sys", "User", or empty when there is no file name
    std::string condition; // the entry's condition text
};

// One entry for the user table.
struct CUserDefaultEntry {
    std::string file;
    std::string condition;
    int data = 0;
    bool operator==(const CUserDefaultEntry& other) const {
        return file == other.file && condition == other.condition && data == other.data;
    }
};

class CSetDefaultRows {
public:
    // The folder of systemDefaultFile tells "Sys" from "User"; the library
    // folders are those the merge joins file names to.
    CSetDefaultRows(const std::string& component, const std::string& systemDefaultFile,
                    const std::string& userFolder, const std::string& systemFolder);
    ~CSetDefaultRows();
    CSetDefaultRows(CSetDefaultRows&&) noexcept;
    CSetDefaultRows& operator=(CSetDefaultRows&&) noexcept;

    const std::string& Component() const { return m_strComponent; }

    // Rows from the merge of the two levels (no project level); either
    // component may be null. Keeps a copy of the system component.
    void Fill(CDroskComponent* user, CDroskComponent* system);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CSetDefaultRow& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }

    // True when the system component is absent or has no entry for the
    // condition.
    bool IsUserOnlyCondition(const std::string& condition) const;

    // Enable rules of the buttons; selected is a row index or -1.
    bool CanDefault(int selected) const;
    bool CanNew() const;
    bool CanRemove(int selected) const;
    bool CanReset(int selected) const;

    // A file chosen in the selection for the selected row, or for a new row
    // at the top with an empty condition when none is selected (the row of
    // the empty condition when there is one). The row changed, or -1.
    int SetChosenFile(int selected, const std::string& path);
    // A row for a new condition on item symbol and type, after the last; a
    // condition that has a row already takes the file in that row.
    int AppendNew(const std::string& file, int location, const std::string& symbol, const std::string& type);
    bool Remove(int row);
    // Puts back the system file of the row's condition.
    bool Reset(int row);

    // Where the row's file resolves once stored; empty for a row without a
    // file name.
    std::string ResolvedPath(int row) const;

    // Whether the user table gets a write at all: overrides need a system
    // component, user-only conditions a name that allows them.
    bool WritesUserTable() const;
    // The entries of the component in the user table that the rows stand
    // for, given the component as the table holds it now (may be null):
    // overrides of system conditions first, then user-only conditions, then
    // the user entries the rows never showed, kept as they are.
    std::vector<CUserDefaultEntry> ComposeUserEntries(CDroskComponent* current) const;
    // The rows now stand for what the user table holds: a later write tells
    // the user's changes from them.
    void NoteWritten() { m_filledRows = m_rows; }
    // The parameter texts a component new to the user table starts with.
    std::vector<std::string> NewComponentParameters() const;

    // The text a row's file is stored as: with a '*' when it is a user file.
    static std::string StoredFile(const CSetDefaultRow& row);
    // The condition of a new entry on item symbol and type.
    static std::string NewCondition(const std::string& symbol, const std::string& type);

private:
    CDroskComponentItem* SystemEntry(const std::string& condition) const;
    // The first row of the condition (compared as entries compare them), or -1.
    int RowOfCondition(const std::string& condition) const;
    // The row shows what it showed when filled: the user left it alone.
    bool IsUntouched(const CSetDefaultRow& row) const;
    std::string LocationOf(const std::string& path) const;
    bool IsValidRow(int row) const { return row >= 0 && row < GetRowCount(); }

    std::string m_strComponent;
    std::string m_strSysDefaultFolder;
    std::string m_strUserPath;
    std::string m_strSysPath;
    std::unique_ptr<CDroskComponent> m_system;
    std::vector<CSetDefaultRow> m_rows;
    // The conditions of the rows the user removed.
    std::vector<std::string> m_removedConditions;
    // The rows as filled, to tell the rows the user left alone.
    std::vector<CSetDefaultRow> m_filledRows;
};
