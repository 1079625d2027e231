#include "defaults/set_default_rows.h"

#include "component/ascii_text.h"
#include "defaults/default_merge.h"
#include "locations/path_helpers.h"

#include <halvo/halvo.h>

#include <algorithm>

namespace {

const char kSys[] = "Sys";
const char kUser[] = "User";

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// A null item, a null condition object and a null text all give an empty string, so an entry
// without a condition is treated like one whose condition is empty.
std::string ConditionOf(const CDroskComponentItem* item) {
    const CZaCondition* condition = item ? item->GetCondition() : nullptr;
    return condition ? Text(condition->GetCondition()) : std::string();
}

// "**a.pid" gives "a.pid"; a name made of stars alone gives an empty string, which callers treat
// as no file.
std::string WithoutLeadingStars(const std::string& name) {
    const size_t first = name.find_first_not_of('*');
    return first == std::string::npos ? std::string() : name.substr(first);
}

bool AllowsUserOnlyConditions(const std::string& component) {
    return HalvoCanAddNewItem(component.c_str()) || HalvoCanAddNewDefaultItem(component.c_str());
}

// A value of the condition as quoted text; a quote or backslash in it is
// escaped, so that the value never ends the text early or adds to the
// expression.
std::string QuotedOrBlank(const std::string& value) {
    // An empty value is written as the bare word BLANK, without quotes; the text BLANK typed by a
    // user comes out quoted and so stays distinct from it.
    if (value.empty())
        return "BLANK";
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

const CDroskComponentItem* SavedEntry(CDroskComponent* current, const std::string& condition) {
    return current ? current->GetItemByCondition(condition.c_str()) : nullptr;
}

} // namespace

CSetDefaultRows::CSetDefaultRows(const std::string& component, const std::string& systemDefaultFile,
                                 const std::string& userFolder, const std::string& systemFolder)
    : m_strComponent(component), m_strSysDefaultFolder(GetFolderFromPath(systemDefaultFile)),
      m_strUserPath(userFolder), m_strSysPath(systemFolder) {}

CSetDefaultRows::~CSetDefaultRows() = default;
CSetDefaultRows::CSetDefaultRows(CSetDefaultRows&&) noexcept = default;
CSetDefaultRows& CSetDefaultRows::operator=(CSetDefaultRows&&) noexcept = default;

// Compares folders, not the file itself: whatever lies outside the folder of the system default
// file counts as "User".
std::string CSetDefaultRows::LocationOf(const std::string& path) const {
    return IsSameFolder(GetFolderFromPath(path), m_strSysDefaultFolder) ? kSys : kUser;
}

void CSetDefaultRows::Fill(CDroskComponent* user, CDroskComponent* system) {
    m_rows.clear();
    m_removedConditions.clear();
    // A copy, because Reset and ComposeUserEntries look up system entries long after this call,
    // when the caller's component may have changed or gone.
    m_system = system ? std::make_unique<CDroskComponent>(*system) : nullptr;
    CDroskComponent merged;
    MergeDefaultLevels(&merged, nullptr, nullptr, user, m_strUserPath.c_str(), system, m_strSysPath.c_str(),
                       m_strComponent.c_str());

    // The merge gives one entry per system entry, in order, then the user
    // entries of conditions the system lacks, in user order.
    const int systemCount = system ? system->GetItemCount() : 0;
    // Index of the next user entry to consider for the second part of the merged list; it moves
    // forward only, so no user entry is taken twice.
    int nextUser = 0;
    for (int i = 0; i < merged.GetItemCount(); ++i) {
        CDroskComponentItem* entry = merged.GetItem(i);
        CSetDefaultRow row;
        row.condition = ConditionOf(entry);
        CDroskComponentItem* source = nullptr;
        if (i < systemCount) {
            // The merged entry's data tells which level won. A user entry has to be found by its
            // condition, since its position in the user component is unrelated to i; a system
            // entry sits at the same index.
            source = entry->GetData() == DefaultLevelUser ? user->GetItemByCondition(row.condition.c_str())
                                                          : system->GetItem(i);
        } else {
            // Passes over user entries that override a system condition, as the first part has
            // shown them already. With system conditions A and B and user conditions B and C, the
            // merged row at index 2 skips B and takes C. Without a system component nothing is
            // skipped.
            while (nextUser < user->GetItemCount() && system &&
                   system->GetItemByCondition(ConditionOf(user->GetItem(nextUser)).c_str()))
                ++nextUser;
            source = user->GetItem(nextUser++);
        }
        const std::string path = Text(entry->GetFile());
        if (!path.empty()) {
            row.file = WithoutLeadingStars(GetFileNameFromPath(path));
            row.location = row.file.empty() ? "" : LocationOf(path);
        } else {
            // A stored text that is not a plain file name resolves to no
            // path: the row shows it as stored, so that OK keeps it as it is
            // instead of storing an empty file.
            std::string stored(halvo_text::Trim(Text(source ? source->GetFile() : nullptr)));
            // Both signs are needed: the user level won and the text starts with '*'. A stored
            // "*sub/a.pid" then shows as "sub/a.pid" with "User", and StoredFile puts the star
            // back. A user entry without the star names a system file, so it shows as "Sys".
            const bool userFile = entry->GetData() == DefaultLevelUser && !stored.empty() && stored[0] == '*';
            row.file = userFile ? WithoutLeadingStars(stored) : stored;
            row.location = row.file.empty() ? "" : (userFile ? kUser : kSys);
        }
        m_rows.push_back(std::move(row));
    }
    // Taken after the last row is built; SavedForUntouched measures the user's changes against
    // this state.
    m_filledRows = m_rows;
}

CDroskComponentItem* CSetDefaultRows::SystemEntry(const std::string& condition) const {
    return m_system ? m_system->GetItemByCondition(condition.c_str()) : nullptr;
}

// Without a system component this holds for every condition.
bool CSetDefaultRows::IsUserOnlyCondition(const std::string& condition) const {
    return SystemEntry(condition) == nullptr;
}

// With nothing selected the button can still work, because SetChosenFile then goes to the row of
// the empty condition or makes one; both ask the same permission.
bool CSetDefaultRows::CanDefault(int selected) const {
    return IsValidRow(selected) || HalvoCanAddNewDefaultItem(m_strComponent.c_str());
}

bool CSetDefaultRows::CanNew() const {
    return HalvoCanAddNewItem(m_strComponent.c_str()) != 0;
}

// For a valid row exactly one of CanRemove and CanReset holds: a row backed by a system entry can
// be reset but not removed, since the merge would show its condition again.
bool CSetDefaultRows::CanRemove(int selected) const {
    return IsValidRow(selected) && IsUserOnlyCondition(GetRow(selected).condition);
}

bool CSetDefaultRows::CanReset(int selected) const {
    return IsValidRow(selected) && !IsUserOnlyCondition(GetRow(selected).condition);
}

int CSetDefaultRows::RowOfCondition(const std::string& condition) const {
    // As a component finds an entry by its condition.
    for (int i = 0; i < GetRowCount(); ++i) {
        if (halvo_text::EqualsNoCase(halvo_text::Trim(GetRow(i).condition), halvo_text::Trim(condition)))
            return i;
    }
    return -1;
}

bool CSetDefaultRows::IsUntouched(const CSetDefaultRow& row) const {
    for (const CSetDefaultRow& filled : m_filledRows) {
        if (halvo_text::EqualsNoCase(halvo_text::Trim(filled.condition), halvo_text::Trim(row.condition)))
            return filled.file == row.file && filled.location == row.location;
    }
    return false;
}

int CSetDefaultRows::SetChosenFile(int selected, const std::string& path) {
    if (!IsValidRow(selected)) {
        if (!HalvoCanAddNewDefaultItem(m_strComponent.c_str()))
            return -1;
        // One row per condition: a second row would never apply.
        selected = RowOfCondition("");
        if (selected < 0) {
            // Shifts the other rows down by one, so an index held from before the call is stale;
            // callers should go on with the returned one.
            m_rows.insert(m_rows.begin(), CSetDefaultRow());
            selected = 0;
        }
    }
    CSetDefaultRow& row = m_rows[static_cast<size_t>(selected)];
    row.file = GetFileNameFromPath(path);
    row.location = row.file.empty() ? "" : LocationOf(path);
    return selected;
}

int CSetDefaultRows::AppendNew(const std::string& file, int location, const std::string& symbol,
                               const std::string& type) {
    CSetDefaultRow row;
    row.file = file;
    // Location 1 stands for a file outside the system library, as the new-entry dialog reports it;
    // other values count as "Sys".
    row.location = file.empty() ? "" : (location == 1 ? kUser : kSys);
    row.condition = NewCondition(symbol, type);
    // A condition that has a row already gets the file there.
    const int existing = RowOfCondition(row.condition);
    if (existing >= 0) {
        m_rows[static_cast<size_t>(existing)].file = row.file;
        m_rows[static_cast<size_t>(existing)].location = row.location;
        return existing;
    }
    m_rows.push_back(std::move(row));
    return GetRowCount() - 1;
}

bool CSetDefaultRows::Remove(int row) {
    if (!CanRemove(row))
        return false;
    // Has to come before the erase, which destroys the row the text is read from. The record stays
    // even if the condition gets a row again: that row then yields the entry, and the record only
    // holds back the table's old one.
    m_removedConditions.push_back(GetRow(row).condition);
    m_rows.erase(m_rows.begin() + row);
    return true;
}

bool CSetDefaultRows::Reset(int row) {
    if (!IsValidRow(row))
        return false;
    const CDroskComponentItem* entry = SystemEntry(GetRow(row).condition);
    if (!entry)
        return false;
    CSetDefaultRow& target = m_rows[static_cast<size_t>(row)];
    // Takes the system entry's own text, so that ComposeUserEntries finds the row equal to the
    // system file and writes no override. Resetting a changed row thus drops its entry from the
    // user table.
    target.file = std::string(halvo_text::Trim(Text(entry->GetFile())));
    target.location = target.file.empty() ? "" : kSys;
    return true;
}

// The location picks the folder: "a.pid" with "User" is joined to the user folder, with "Sys" to
// the system folder.
std::string CSetDefaultRows::ResolvedPath(int row) const {
    if (!IsValidRow(row) || GetRow(row).file.empty())
        return std::string();
    const CSetDefaultRow& r = GetRow(row);
    return JoinFolderAndFile(halvo_text::EqualsNoCase(r.location, kUser) ? m_strUserPath : m_strSysPath,
                             r.file);
}

// "a.pid" becomes "*a.pid" for "User" and stays "a.pid" otherwise. Fill takes the star off again,
// so the two must agree.
std::string CSetDefaultRows::StoredFile(const CSetDefaultRow& row) {
    return halvo_text::EqualsNoCase(row.location, kUser) ? "*" + row.file : row.file;
}

// Symbol P with an empty type gives [CpEquipmentClass] == "P" && [CpEquipmentType] == BLANK.
// RowOfCondition compares conditions as text, so a change to the spacing or order here would no
// longer match entries already stored.
std::string CSetDefaultRows::NewCondition(const std::string& symbol, const std::string& type) {
    return "[CpEquipmentClass] == " + QuotedOrBlank(symbol) +
           " && [CpEquipmentType] == " + QuotedOrBlank(type);
}

bool CSetDefaultRows::WritesUserTable() const {
    return m_system || AllowsUserOnlyConditions(m_strComponent);
}

std::vector<CUserDefaultEntry> CSetDefaultRows::ComposeUserEntries(CDroskComponent* current) const {
    std::vector<CUserDefaultEntry> entries;
    if (m_system) {
        // Each row is paired with the system entry of its condition; when two
        // rows name one condition, the upper one counts.
        std::vector<const CDroskComponentItem*> paired;
        for (const CSetDefaultRow& row : m_rows) {
            const CDroskComponentItem* system = SystemEntry(row.condition);
            if (!system || std::find(paired.begin(), paired.end(), system) != paired.end())
                continue;
            paired.push_back(system);
            // A row the user left alone takes what the table holds for its
            // condition now (another editor may have saved or removed it
            // since the rows were filled), nothing included.
            if (IsUntouched(row)) {
                if (const CDroskComponentItem* saved = SavedEntry(current, ConditionOf(system)))
                    entries.push_back({Text(saved->GetFile()), ConditionOf(saved), saved->GetData()});
                continue;
            }
            const std::string file = StoredFile(row);
            if (!halvo_text::EqualsNoCase(halvo_text::Trim(file), halvo_text::Trim(Text(system->GetFile()))))
                entries.push_back({file, ConditionOf(system), 0});
        }
    }
    if (AllowsUserOnlyConditions(m_strComponent)) {
        for (const CSetDefaultRow& row : m_rows) {
            if (!IsUserOnlyCondition(row.condition))
                continue;
            if (!IsUntouched(row))
                entries.push_back({StoredFile(row), row.condition, 0});
            else if (const CDroskComponentItem* saved = SavedEntry(current, row.condition))
                entries.push_back({Text(saved->GetFile()), ConditionOf(saved), saved->GetData()});
        }
        // What another editor added since the rows were filled stays; what
        // the user removed does not come back.
        for (int i = 0; current && i < current->GetItemCount(); ++i) {
            const CDroskComponentItem* entry = current->GetItem(i);
            const std::string condition = ConditionOf(entry);
            const bool removed = std::any_of(
                m_removedConditions.begin(), m_removedConditions.end(), [&](const std::string& gone) {
                    return halvo_text::EqualsNoCase(halvo_text::Trim(gone), halvo_text::Trim(condition));
                });
            if (IsUserOnlyCondition(condition) && !removed && RowOfCondition(condition) < 0)
                entries.push_back({Text(entry->GetFile()), condition, entry->GetData()});
        }
    } else if (current) {
        // For this name the merge shows no user-only condition, so no row
        // stands for one: such entries stay as the table holds them.
        for (int i = 0; i < current->GetItemCount(); ++i) {
            const CDroskComponentItem* entry = current->GetItem(i);
            if (IsUserOnlyCondition(ConditionOf(entry)))
                entries.push_back({Text(entry->GetFile()), ConditionOf(entry), entry->GetData()});
        }
    }
    return entries;
}

std::vector<std::string> CSetDefaultRows::NewComponentParameters() const {
    std::vector<std::string> parameters;
    if (m_system) {
        // With a system component the user's copy starts with the same parameters in the same
        // order. If there is none and new items are not allowed either, the list stays empty.
        for (int i = 0; i < m_system->GetParameterCount(); ++i)
            parameters.push_back(Text(m_system->GetParameter(i)));
    } else if (CanNew()) {
        // The parameters the conditions of new entries are written on.
        parameters = {"CpEquipmentClass", "CpEquipmentType"};
    }
    return parameters;
}
