/*
 * Keeps a component item's file, number and condition text, storing a null text as empty. The
 * getters return pointers into the object, so a text pointer must not be used after its setter has
 * run.
 */
#include <halvo/component.h>

const char* CZaCondition::GetCondition() const {
    return m_text.c_str();
}
void CZaCondition::SetCondition(const char* text) {
    m_text = text ? text : "";
}

const char* CDroskComponentItem::GetFile() const {
    return m_file.c_str();
}
void CDroskComponentItem::SetFile(const char* file) {
    m_file = file ? file : "";
}
int CDroskComponentItem::GetData() const {
    return m_data;
}
void CDroskComponentItem::SetData(int data) {
    m_data = data;
}
const CZaCondition* CDroskComponentItem::GetCondition() const {
    return &m_condition;
}
void CDroskComponentItem::SetCondition(const char* condition) {
    m_condition.SetCondition(condition);
}
