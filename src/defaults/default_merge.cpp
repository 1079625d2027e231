/*
 * Builds one list of entries for a component out of its project, user and system tables.
 * MergeDefaultComponent looks the component up in each table and hands the results to
 * MergeDefaultLevels, which walks the system entries first and then, for components that may gain
 * items, the user entries with further conditions. For a given condition the project entry wins
 * over the user entry, and that one over the system entry. A project entry whose condition neither
 * walk meets is left out.
 */
#include "defaults/default_merge.h"

#include "component/ascii_text.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <string>

namespace {

const char* Text(const char* text) {
    return text ? text : "";
}

// A stored file text joined to its level's folder. A text that is not a
// plain file name would leave the folder, so it yields no path at all.
std::string LevelPath(const char* folder, const char* file) {
    const std::string name(halvo_text::Trim(Text(file)));
    if (name.empty() || !CFileSystem::IsSafeKey(name.c_str()))
        return std::string();
    return JoinFolderAndFile(folder, name.c_str());
}

// A user entry names a user library file with leading stars, a system
// library file without them.
std::string UserPath(const char* file, const char* userFolder, const char* systemFolder) {
    const char* text = Text(file);
    if (*text != '*')
        return LevelPath(systemFolder, text);
    // Any number of stars means the same, so "*a.txt" and "**a.txt" both give a.txt in the user
    // folder.
    while (*text == '*')
        ++text;
    return LevelPath(userFolder, text);
}

// Stores the level code as the entry's data, from where HalvoGetAllConditionsAndPIDs reads it. If
// the insertion gives no item, there is nothing to mark.
void Append(CDroskComponent* merged, const std::string& path, const char* condition, int code) {
    if (CDroskComponentItem* item = merged->InsertItem(path.c_str(), condition, nullptr))
        item->SetData(code);
}

// Never returns null: a missing condition counts as an empty one, so such entries can be matched
// between levels like the others.
const char* ConditionOf(const CDroskComponentItem* item) {
    const CZaCondition* condition = item->GetCondition();
    return condition ? Text(condition->GetCondition()) : "";
}

} // namespace

int HalvoCanAddNewItem(const char* component) {
    if (!component)
        return 0;
    // Compares the whole name, ignoring case: "y" passes, "Y1" does not.
    return halvo_text::EqualsNoCase(component, "Y") || halvo_text::EqualsNoCase(component, "C") ? 1 : 0;
}

int HalvoCanAddNewDefaultItem(const char* component) {
    if (!component)
        return 0;
    // Looks at the first letter only, and only in upper case: "Dabc" passes, "dabc" does not.
    return component[0] == 'D' || component[0] == 'E' ? 1 : 0;
}

// Say system has conditions A and B, user has B and C, and project has A and C. The result is A
// with code 3 and B with code 2, followed by C with code 3 if the component may gain items.
void MergeDefaultLevels(CDroskComponent* merged, const CDroskComponent* project, const char* projectFolder,
                        const CDroskComponent* user, const char* userFolder, const CDroskComponent* system,
                        const char* systemFolder, const char* component) {
    merged->DeleteAllItems();
    merged->SetName(component);

    if (system) {
        for (int i = 0; i < system->GetItemCount(); ++i) {
            const CDroskComponentItem* entry = system->GetItem(i);
            const char* condition = ConditionOf(entry);
            if (const CDroskComponentItem* p = project ? project->GetItemByCondition(condition) : nullptr)
                Append(merged, LevelPath(projectFolder, p->GetFile()), condition, DefaultLevelProject);
            else if (const CDroskComponentItem* u = user ? user->GetItemByCondition(condition) : nullptr)
                Append(merged, UserPath(u->GetFile(), userFolder, systemFolder), condition, DefaultLevelUser);
            else
                Append(merged, LevelPath(systemFolder, entry->GetFile()), condition, DefaultLevelSystem);
        }
    }

    // For other components the system table alone decides which conditions exist; without a system
    // level their merged list stays empty.
    if (!user || !(HalvoCanAddNewItem(component) || HalvoCanAddNewDefaultItem(component)))
        return;
    for (int i = 0; i < user->GetItemCount(); ++i) {
        const CDroskComponentItem* entry = user->GetItem(i);
        const char* condition = ConditionOf(entry);
        // The first loop has already dealt with this condition, and adding it here would give it
        // two entries.
        if (system && system->GetItemByCondition(condition))
            continue;
        if (const CDroskComponentItem* p = project ? project->GetItemByCondition(condition) : nullptr)
            Append(merged, LevelPath(projectFolder, p->GetFile()), condition, DefaultLevelProject);
        else
            Append(merged, UserPath(entry->GetFile(), userFolder, systemFolder), condition, DefaultLevelUser);
    }
}

int MergeDefaultComponent(CDroskComponent* merged, const char* projectDefaultFile, const char* projectFolder,
                          const char* userDefaultFile, const char* userFolder, const char* systemDefaultFile,
                          const char* systemFolder, const char* component) {
    if (!merged || !systemDefaultFile || !component)
        return 0;
    // Each level gives the one component asked for; an unchanged table is
    // not read again.
    const auto project = CDroskDefault::LookUpComponent(Text(projectDefaultFile), component);
    const auto user = CDroskDefault::LookUpComponent(Text(userDefaultFile), component);
    const auto system = CDroskDefault::LookUpComponent(systemDefaultFile, component);
    // The three locals own what get() hands out, so they must outlive this call. A null pointer
    // counts as a level without entries.
    MergeDefaultLevels(merged, project.get(), projectFolder, user.get(), userFolder, system.get(),
                       systemFolder, component);
    return 1;
}
