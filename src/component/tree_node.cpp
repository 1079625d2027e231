#include <halvo/component.h>

CDroskTreeNode::CDroskTreeNode() = default;

enumDroskNodeType CDroskTreeNode::GetNodeType() const {
    return m_type;
}
void CDroskTreeNode::SetNodeType(enumDroskNodeType type) {
    m_type = type;
}
const char* CDroskTreeNode::GetDisplayName() const {
    return m_displayName.c_str();
}
void CDroskTreeNode::SetDisplayName(const char* name) {
    m_displayName = name ? name : "";
}
const char* CDroskTreeNode::GetKey() const {
    return m_key.c_str();
}
void CDroskTreeNode::SetKey(const char* key) {
    m_key = key ? key : "";
}
const char* CDroskTreeNode::GetEquipCode() const {
    return m_equipCode.c_str();
}
void CDroskTreeNode::SetEquipCode(const char* code) {
    m_equipCode = code ? code : "";
}
