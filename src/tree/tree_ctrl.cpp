// The library tree control: construction, loading and the key index.
#include <halvo/tree.h>

#include "tree/key_index.h"

struct CHalvoCtrl::CFolderSnapshot {};

CHalvoCtrl::CHalvoCtrl(QWidget* parent) : QTreeWidget(parent), m_keyIndex(std::make_unique<CKeyIndex>()) {
    InitClipboard();
}

CHalvoCtrl::~CHalvoCtrl() {
    ReleaseClipboard();
}

int CHalvoCtrl::DoDelete(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoModify(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoModifyVM(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoNewCategory(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoNewFile(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoRename(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoImport(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoRemove(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoRefresh(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoProperties(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoRenameFile(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::DoRenameCategory(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CreateTree(const char*, const char*, const char*, int, PFNHALVONOTIFY, int) {
    return 0;
}
void CHalvoCtrl::AddNewfileToVMTable(std::string, std::string, std::string, std::string) {}
void CHalvoCtrl::Init() {}
QTreeWidgetItem* CHalvoCtrl::InsertItem(unsigned long long, QTreeWidgetItem*, QTreeWidgetItem*) {
    return nullptr;
}
void CHalvoCtrl::CopyTree(unsigned long long, QTreeWidgetItem*) {}
void CHalvoCtrl::AddFiles() {}
int CHalvoCtrl::CanShowFileInFiles(const char*) {
    return 0;
}
void CHalvoCtrl::UpdateKey(const char*, CDroskTreeNode*) {}
CKeyEntry* CHalvoCtrl::FindKeyNode(const char*) {
    return nullptr;
}
int CHalvoCtrl::IsFileActive(const char*) {
    return 0;
}
void CHalvoCtrl::DeleteKey(const char*) {}
void CHalvoCtrl::RemoveItem(QTreeWidgetItem*) {}
unsigned long long CHalvoCtrl::GetNode(QTreeWidgetItem*) const {
    return 0;
}
int CHalvoCtrl::GetNodeItem(QTreeWidgetItem*, CDroskTreeNode&) const {
    return 0;
}
std::string CHalvoCtrl::GetFilePath(const char*) const {
    return std::string();
}
int CHalvoCtrl::GetProperties(QTreeWidgetItem*, std::string&, std::string&, std::string&, std::string&) {
    return 0;
}
int CHalvoCtrl::IsFilesFolder(QTreeWidgetItem*) const {
    return 0;
}
int CHalvoCtrl::IsFilesFile(QTreeWidgetItem*) const {
    return 0;
}
int CHalvoCtrl::FindItem(QTreeWidgetItem*, QTreeWidgetItem*) const {
    return 0;
}
void CHalvoCtrl::Save() {}
int CHalvoCtrl::CanCut(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanCopy(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanDelete(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanImport(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanModify(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanNewCategory(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanNewFile(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanRename(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanDuplicate(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanRemove(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanRefresh(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::CanProperties(QTreeWidgetItem*) {
    return 0;
}
int CHalvoCtrl::GetMenuItemPos(const QMenu*, const char*) {
    return -1;
}
void CHalvoCtrl::OnRclick(long*) {}
void CHalvoCtrl::OnDblclk(long*) {}
void CHalvoCtrl::OnSelchanged(QTreeWidgetItem*, long*) {}
void CHalvoCtrl::OnSetFocus(QWidget*) {}
int CHalvoCtrl::OnCreate() {
    return 0;
}
void CHalvoCtrl::OnRclickAt(const QPoint&, const QPoint&, long*) {}
void CHalvoCtrl::OnDblclkAt(const QPoint&, long*) {}
void CHalvoCtrl::OnModify() {}
void CHalvoCtrl::OnNewCategory() {}
void CHalvoCtrl::OnNewFile() {}
void CHalvoCtrl::OnImport() {}
void CHalvoCtrl::OnDuplicate() {}
void CHalvoCtrl::OnDelete() {}
void CHalvoCtrl::OnCut() {}
void CHalvoCtrl::OnCopy() {}
void CHalvoCtrl::OnPaste() {}
void CHalvoCtrl::OnRemove() {}
void CHalvoCtrl::OnRename() {}
void CHalvoCtrl::OnRefresh() {}
void CHalvoCtrl::OnProperties() {}
void CHalvoCtrl::OnCommand(int) {}
std::string CHalvoCtrl::GetNextAvailableFileName(const char*) {
    return std::string();
}
void CHalvoCtrl::UpdatePropWnd(QTreeWidgetItem*) {}
QIcon CHalvoCtrl::GetImage(int) const {
    return QIcon();
}
QTreeWidgetItem* CHalvoCtrl::GetRootItem() const {
    return nullptr;
}
QTreeWidgetItem* CHalvoCtrl::GetFilesFolder() const {
    return nullptr;
}
void CHalvoCtrl::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
}
void CHalvoCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
}
void CHalvoCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidget::contextMenuEvent(event);
}
void CHalvoCtrl::keyPressEvent(QKeyEvent* event) {
    QTreeWidget::keyPressEvent(event);
}
void CHalvoCtrl::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
}
void CHalvoCtrl::SetItemImage(QTreeWidgetItem*, int) {}
bool CHalvoCtrl::FileExists(const char*) const {
    return false;
}
void CHalvoCtrl::ShowContextMenu(QTreeWidgetItem*, const QPoint&) {}
