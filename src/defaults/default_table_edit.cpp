// Setting and removing default assignments. Each edit holds the table's lock
// file from reading to saving, so that editors in other processes cannot
// lose each other's entries; look-ups never wait for it.
#include "defaults/default_table_edit.h"

#include "component/ascii_text.h"
#include "defaults/default_merge.h"
#include "locations/path_helpers.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <string>
#include <string_view>

namespace {

const char* ConditionOf(CDroskComponentItem* item) {
    const CZaCondition* condition = item->GetCondition();
    const char* text = condition ? condition->GetCondition() : nullptr;
    return text ? text : "";
}

// Places a new project entry so that the project entries keep the merged order.
void InsertInMergedOrder(CDroskComponent* project, CDroskComponent& merged, const std::string& file,
                         const std::string& condition) {
    CDroskComponentItem* after = DROSK_INSERT_FIRST;
    for (int i = 0; i < merged.GetItemCount(); ++i) {
        const char* mergedCondition = ConditionOf(merged.GetItem(i));
        if (halvo_text::EqualsNoCase(mergedCondition, condition)) {
            project->InsertItem(file.c_str(), condition.c_str(), after);
            return;
        }
        if (CDroskComponentItem* entry = project->GetItemByCondition(mergedCondition))
            after = entry;
    }
}

} // namespace

EDefaultEdit SetDefaultEntry(const char* projectDefaultFile, const char* userDefaultFile,
                             const char* systemDefaultFile, const char* component, CStrList& names,
                             CStrList& values, const char* file) {
    if (!component || !file)
        return EDefaultEdit::NoEntry;
    CDroskComponent merged;
    if (!MergeDefaultComponent(&merged, projectDefaultFile, nullptr, userDefaultFile, nullptr,
                               systemDefaultFile, nullptr, component))
        return EDefaultEdit::NoEntry;
    const std::string conditionText = FormatConditionText(names, values);
    int status = 0;
    const char* applies = merged.GetCondition(conditionText.c_str(), &status);
    if (status != 0)
        return EDefaultEdit::NoEntry;
    const std::string condition = applies ? applies : "";

    // Only the file name is stored; a path that names no file stores nothing.
    const std::string name = GetFileNameFromPath(file);
    const std::string_view trimmed = halvo_text::Trim(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return EDefaultEdit::NoEntry;

    CDroskDefault table;
    table.OpenDefaultForEdit(projectDefaultFile);
    if (CDroskComponent* project = table.GetComponent(component)) {
        if (CDroskComponentItem* entry = project->GetItemByCondition(condition.c_str()))
            entry->SetFile(name.c_str());
        else
            InsertInMergedOrder(project, merged, name, condition);
    } else if (CDroskComponent* added = table.AddComponent(component)) {
        added->InsertItem(name.c_str(), condition.c_str(), nullptr);
    }
    // A save that could not be made is a failure, not a set default.
    return table.SaveDefault(projectDefaultFile) ? EDefaultEdit::Done : EDefaultEdit::NotSaved;
}

namespace {

// Changes one component of a table in one locked read-change-save; a table
// without the component is left as it is. change returns whether it
// changed anything.
template <typename Change>
EDefaultEdit EditComponent(const char* defaultFile, const char* component, Change change) {
    if (!defaultFile || !component)
        return EDefaultEdit::NoEntry;
    CDroskDefault table;
    table.OpenDefaultForEdit(defaultFile);
    CDroskComponent* entries = table.GetComponent(component);
    if (!entries)
        return EDefaultEdit::NoEntry;
    const bool changed = change(*entries);
    const bool saved = table.SaveDefault(defaultFile) != 0;
    if (!changed)
        return EDefaultEdit::NoEntry;
    return saved ? EDefaultEdit::Done : EDefaultEdit::NotSaved;
}

} // namespace

EDefaultEdit RemoveDefaultEntry(const char* defaultFile, const char* component, CStrList& names,
                                CStrList& values) {
    return EditComponent(defaultFile, component, [&](CDroskComponent& entries) {
        const int before = entries.GetItemCount();
        entries.DeleteItem(FormatConditionText(names, values).c_str());
        return entries.GetItemCount() != before;
    });
}

EDefaultEdit RemoveDefaultEntriesByFile(const char* defaultFile, const char* component, const char* file) {
    return EditComponent(defaultFile, component, [&](CDroskComponent& entries) {
        const int before = entries.GetItemCount();
        if (!file) {
            entries.DeleteAllItems();
            return before != 0;
        }
        const std::string name = GetFileNameFromPath(file);
        const std::string_view target = halvo_text::Trim(name);
        for (int i = 0; i < entries.GetItemCount();) {
            CDroskComponentItem* entry = entries.GetItem(i);
            if (halvo_text::EqualsNoCase(halvo_text::Trim(halvo_text::View(entry->GetFile())), target))
                entries.DeleteItem(entry);
            else
                ++i;
        }
        return entries.GetItemCount() != before;
    });
}
