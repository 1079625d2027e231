/*
 * Brings the user table's component in line with the dialog's rows by one of four outcomes: no
 * change, delete, replace the items, or add the component. The composed entries are compared with
 * those just read, so a save happens only when something differs. rows.NoteWritten() follows a
 * successful save and both Unchanged results, but not NotNeeded or Failed.
 */
#include "defaults/set_default_write.h"

#include "defaults/set_default_rows.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <vector>

namespace {

// Null file and condition strings become empty ones, so the list can be compared with composed
// entries. The vector comparison goes by position: the same entries in another order count as a
// change.
std::vector<CUserDefaultEntry> EntriesOf(CDroskComponent* component) {
    std::vector<CUserDefaultEntry> entries;
    for (int i = 0; i < component->GetItemCount(); ++i) {
        const CDroskComponentItem* item = component->GetItem(i);
        const char* file = item->GetFile();
        const char* condition = item->GetCondition()->GetCondition();
        entries.push_back({file ? file : "", condition ? condition : "", item->GetData()});
    }
    return entries;
}

void Replace(CDroskComponent* component, const std::vector<CUserDefaultEntry>& entries) {
    component->DeleteAllItems();
    for (const CUserDefaultEntry& entry : entries) {
        if (CDroskComponentItem* item =
                component->InsertItem(entry.file.c_str(), entry.condition.c_str(), nullptr))
            item->SetData(entry.data);
    }
}

} // namespace

EUserTableWrite WriteUserDefaults(CSetDefaultRows& rows, const std::string& userDefaultFile) {
    if (!rows.WritesUserTable())
        return EUserTableWrite::NotNeeded;
    const char* name = rows.Component().c_str();
    // The lock is held from this read to the save, or to the end of the table.
    CDroskDefault table;
    table.OpenDefaultForEdit(userDefaultFile.c_str());
    CDroskComponent* current = table.GetComponent(name);
    const std::vector<CUserDefaultEntry> entries = rows.ComposeUserEntries(current);
    const bool allowsUserOnly = HalvoCanAddNewItem(name) || HalvoCanAddNewDefaultItem(name);

    if (current) {
        // An emptied component is deleted only if neither HalvoCanAddNewItem nor
        // HalvoCanAddNewDefaultItem accepts its name; otherwise it stays in the table without
        // items.
        if (entries.empty() && !allowsUserOnly) {
            table.DeleteComponent(name);
        } else if (EntriesOf(current) == entries) {
            rows.NoteWritten();
            return EUserTableWrite::Unchanged;
        } else {
            Replace(current, entries);
        }
    } else {
        // An empty component is not added: it would only hide the
        // parameters a look-up falls back on.
        if (entries.empty()) {
            rows.NoteWritten();
            return EUserTableWrite::Unchanged;
        }
        CDroskComponent* added = table.AddComponent(name);
        for (const std::string& parameter : rows.NewComponentParameters())
            added->AddParameter(parameter.c_str());
        Replace(added, entries);
    }
    if (!table.SaveDefault(userDefaultFile.c_str()))
        return EUserTableWrite::Failed;
    rows.NoteWritten();
    return EUserTableWrite::Saved;
}
