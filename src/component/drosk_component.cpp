/*
 * Holds a component's name, parameters and ordered list of items, each pairing a file with a
 * condition, and picks the item that applies to a given condition text. GetFile, GetCondition and
 * the text form of DeleteItem share SelectIndex for that choice, so they agree on the item. The
 * component owns its items through unique_ptr, so an item keeps its address when others are
 * inserted or removed.
 */
#include <halvo/component.h>

#include "component/ascii_text.h"
#include "component/condition_eval.h"

#include <algorithm>
#include <utility>

using halvo_text::EqualsNoCase;
using halvo_text::Trim;
using halvo_text::View;

CDroskComponent::CDroskComponent() = default;
CDroskComponent::~CDroskComponent() = default;

// Items are cloned, so the copy shares none with its source; m_pRenames is not taken over, so
// renaming the copy leaves the source's counter alone.
CDroskComponent::CDroskComponent(const CDroskComponent& other)
    : m_name(other.m_name), m_parameters(other.m_parameters) {
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<CDroskComponentItem>(*item));
}

CDroskComponent& CDroskComponent::operator=(const CDroskComponent& other) {
    if (this != &other) {
        // Copying first means a failed allocation leaves this component as it was. Item pointers
        // handed out earlier dangle once m_items is replaced.
        CDroskComponent copy(other);
        m_name = std::move(copy.m_name);
        m_items = std::move(copy.m_items);
        m_parameters = std::move(copy.m_parameters);
        if (m_pRenames)
            ++*m_pRenames;
    }
    return *this;
}

const char* CDroskComponent::GetName() const {
    return m_name.c_str();
}
void CDroskComponent::SetName(const char* name) {
    m_name = name ? name : "";
    // CDroskDefault::Find compares this counter with the value it indexed at and rebuilds its name
    // index when they differ; without the increment it would look up the old name.
    if (m_pRenames)
        ++*m_pRenames;
}

int CDroskComponent::GetItemCount() const {
    return static_cast<int>(m_items.size());
}

CDroskComponentItem* CDroskComponent::GetItem(int index) {
    return const_cast<CDroskComponentItem*>(std::as_const(*this).GetItem(index));
}

const CDroskComponentItem* CDroskComponent::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

CDroskComponentItem* CDroskComponent::GetItemByCondition(const char* condition) {
    return const_cast<CDroskComponentItem*>(std::as_const(*this).GetItemByCondition(condition));
}

const CDroskComponentItem* CDroskComponent::GetItemByCondition(const char* condition) const {
    const std::string_view wanted = Trim(View(condition));
    for (const auto& item : m_items) {
        // Compares the condition's text, ignoring case and outer blanks, and does not evaluate it
        // as SelectIndex does.
        if (EqualsNoCase(Trim(item->GetCondition()->GetCondition()), wanted))
            return item.get();
    }
    return nullptr;
}

CDroskComponentItem* CDroskComponent::InsertItem(const char* file, const char* condition,
                                                 CDroskComponentItem* after) {
    // A null after keeps this end position and appends; an after that is not in the list inserts
    // nothing and returns null.
    auto position = m_items.end();
    if (after == DROSK_INSERT_FIRST) {
        position = m_items.begin();
    } else if (after) {
        position =
            std::find_if(m_items.begin(), m_items.end(), [after](const auto& p) { return p.get() == after; });
        if (position == m_items.end())
            return nullptr;
        ++position;
    }
    auto item = std::make_unique<CDroskComponentItem>();
    item->SetFile(file);
    item->SetCondition(condition);
    CDroskComponentItem* result = item.get();
    m_items.insert(position, std::move(item));
    return result;
}

void CDroskComponent::DeleteItem(CDroskComponentItem* item) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
    if (it != m_items.end())
        m_items.erase(it);
}

void CDroskComponent::DeleteItem(const char* conditionText) {
    const int index = SelectIndex(conditionText);
    if (index >= 0)
        m_items.erase(m_items.begin() + index);
}

void CDroskComponent::DeleteAllItems() {
    m_items.clear();
}

int CDroskComponent::GetParameterCount() const {
    return static_cast<int>(m_parameters.size());
}

const char* CDroskComponent::GetParameter(int index) const {
    if (index < 0 || index >= GetParameterCount())
        return nullptr;
    return m_parameters[static_cast<size_t>(index)].c_str();
}

void CDroskComponent::AddParameter(const char* parameter) {
    m_parameters.emplace_back(parameter ? parameter : "");
}

// The first specific condition that holds wins, even behind a catch-all; the first catch-all is
// only the fallback. With a catch-all at 0 and a matching condition at 2, the result is 2; without
// that match it is 0, and with neither -1.
int CDroskComponent::SelectIndex(const char* conditionText) const {
    const CConditionValues values(View(conditionText));
    int catchAll = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const std::string_view condition = m_items[i]->GetCondition()->GetCondition();
        if (IsCatchAllCondition(condition)) {
            if (catchAll < 0)
                catchAll = static_cast<int>(i);
        } else if (ConditionHolds(condition, values)) {
            return static_cast<int>(i);
        }
    }
    return catchAll;
}

const char* CDroskComponent::GetFile(const char* conditionText, int* status) {
    const int index = SelectIndex(conditionText);
    // Status 0 means an item was selected and 1 none, which tells an item with an empty file from
    // no item at all.
    if (status)
        *status = index >= 0 ? 0 : 1;
    return index >= 0 ? m_items[static_cast<size_t>(index)]->GetFile() : "";
}

const char* CDroskComponent::GetCondition(const char* conditionText, int* status) {
    const int index = SelectIndex(conditionText);
    if (status)
        *status = index >= 0 ? 0 : 1;
    return index >= 0 ? m_items[static_cast<size_t>(index)]->GetCondition()->GetCondition() : "";
}
