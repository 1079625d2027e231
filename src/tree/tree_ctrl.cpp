// The library tree control: construction, loading, item images and the key index.
#include <halvo/document.h>
#include <halvo/tree.h>

#include "dialogs/library_images.h"
#include "locations/install_dir.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "tree/folder_index.h"
#include "tree/key_index.h"
#include "tree/tree_delegate.h"
#include "tree/tree_file_links.h"
#include "tree/tree_item.h"
#include "tree/tree_record.h"
#include "tree/wait_cursor.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

const char kPidFilesFolder[] = "List of All P&ID Library Files";
const char kVmFilesFolder[] = "List of All Volumetric Model Library Files";

// Names compare as the library's users expect, without regard to case.
bool SameText(const char* a, const char* b) {
    return strcasecmp(a ? a : "", b ? b : "") == 0;
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A name without drive or separators: the path split of such a name is
// simply the text before and after its last dot.
bool IsPlainName(const char* name) {
    return name && name[0] && name[1] != ':' && !std::strpbrk(name, "/\\");
}

// The item text of a file key: its title.
QString TitleOfKey(const char* key) {
    if (!IsPlainName(key))
        return Text(GetFileTitleFromPath(key));
    const char* dot = std::strrchr(key, '.');
    return QString::fromUtf8(key, dot ? static_cast<int>(dot - key) : static_cast<int>(std::strlen(key)));
}

} // namespace

CHalvoCtrl::CHalvoCtrl(QWidget* parent)
    : QTreeWidget(parent), m_keyIndex(std::make_unique<CKeyIndex>()),
      m_folderIndex(std::make_unique<CFolderIndex>()) {
    setHeaderHidden(true);
    setColumnCount(1);
    // A name wider than the pane is scrolled to, never cut off. The names
    // are measured on the rows in view, and again as the view scrolls, so
    // that a large library pays nothing for it.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setResizeContentsPrecision(0);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { resizeColumnToContents(0); });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    m_pDelegate = new CTreeItemDelegate(this);
    setItemDelegate(m_pDelegate);
    InitClipboard();
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        long result = 0;
        OnSelchanged(current, &result);
    });
    OnCreate();
}

CHalvoCtrl::~CHalvoCtrl() {
    CTreeFileLinks::Instance().Unlink(this);
    ReleaseClipboard();
    // The items go first: they show this control's images.
    disconnect(this, nullptr, this, nullptr);
    m_keyIndex->Clear();
    clear();
}

void CHalvoCtrl::paintEvent(QPaintEvent* event) {
    m_pDelegate->SetCutItems(GetCutItems());
    QTreeWidget::paintEvent(event);
}

bool CHalvoCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The names' column is never narrower than the pane, so that a
        // selected or highlighted row is marked across the whole pane.
        // (Beside detail columns it takes only what its texts need.)
        const int width = viewport()->width();
        const bool nameAlone = header()->count() - header()->hiddenSectionCount() <= 1;
        if (nameAlone && header()->minimumSectionSize() != width) {
            header()->setMinimumSectionSize(width);
            resizeColumnToContents(0);
        }
    }
    return QTreeWidget::viewportEvent(event);
}

void CHalvoCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (hasFocus()) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // The whole row, branch area included, in the colour of a pane without the keys.
    QStyleOptionViewItem unfocused = option;
    UseInactiveSelection(unfocused);
    QTreeWidget::drawRow(painter, unfocused, index);
}

void CHalvoCtrl::Init() {
    if (m_bInitialized)
        return;
    m_dropTarget.Register(this);
    m_imageList = LoadTreeImages();

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("Xg");
    option.decorationSize = iconSize();
    const int itemHeight =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    m_nScrollZone = 2 * static_cast<short>(itemHeight);

    char folder[260] = {0};
    std::string properties;
    if (GetInstallDirWithFallback("ClipboardDir", folder, sizeof folder) &&
        CFileSystem::IsReadWritable(folder))
        properties = folder;
    else
        properties = CFileSystem::TempFolder();
    while (!properties.empty() && properties.back() == '\\')
        properties.pop_back();
    m_strPropertiesFile = properties + "\\ZaProperties.htm";
    m_bInitialized = 1;
}

int CHalvoCtrl::CreateTree(const char* treeFile, const char* libraryPath, const char* rootTitle, int readOnly,
                           PFNHALVONOTIFY notify, int libraryKind) {
    CWaitCursor wait;
    Init();
    // The texts may be this control's own members (a refresh passes them).
    const std::string file = treeFile ? treeFile : "";
    const std::string path = libraryPath ? libraryPath : "";
    const std::string title = rootTitle ? rootTitle : "";

    m_hPastedItem = nullptr;
    m_keyIndex->Clear();
    clear();
    m_libraryTree.DeleteTree();
    m_libraryTree.CreateTree(file.c_str());

    m_strTreeFile = file;
    m_strLibraryPath = path;
    m_strRootTitle = title;
    if (m_strLibraryPath.empty())
        m_strLibraryPath = GetFolderFromPath(m_strTreeFile.c_str());
    m_bReadOnly = readOnly;
    m_pfnNotify = notify;
    m_nLibraryKind = libraryKind;
    m_bNoRoot = m_libraryTree.GetRoot() == 0;
    CTreeFileLinks::Instance().Link(this, m_strTreeFile);

    // One listing serves both the file images and the all-files folder.
    m_folderIndex->Reset(m_strLibraryPath);
    m_folderIndex->Refresh();
    m_keyIndex->Reserve(m_folderIndex->GetCount());
    BuildItems();
    // Questions after loading go to the disk.
    m_folderIndex->Forget();
    CTreeRecord::Rebuilt(this);
    return 1;
}

void CHalvoCtrl::BuildItems() {
    m_bLoading = true;
    m_listedEntries.assign(m_folderIndex->GetCount(), nullptr);
    CopyTree(m_libraryTree.GetRoot(), nullptr);
    AddFiles();
    std::vector<CKeyEntry*>().swap(m_listedEntries);
    m_bLoading = false;
    if (QTreeWidgetItem* first = topLevelItem(0))
        first->setExpanded(true);
}

const CDroskTreeNode& CHalvoCtrl::NodeContent(unsigned long long node) const {
    static const CDroskTreeNode none;
    const CDroskTreeNode* content = m_libraryTree.FindNodeItem(node);
    return content ? *content : none;
}

void CHalvoCtrl::CopyTree(unsigned long long node, QTreeWidgetItem* parent) {
    if (!node)
        return;
    if (!parent) {
        // Build the subtree detached and hand it to the view in one piece.
        QTreeWidgetItem* item = MakeItem(node, NodeContent(node), false);
        for (unsigned long long child = m_libraryTree.GetFirstChild(node); child;
             child = m_libraryTree.GetNextSibling(child))
            CopyTree(child, item);
        addTopLevelItem(item);
        return;
    }
    QTreeWidgetItem* item = InsertItem(node, parent, nullptr);
    for (unsigned long long child = m_libraryTree.GetFirstChild(node); child;
         child = m_libraryTree.GetNextSibling(child))
        CopyTree(child, item);
}

QTreeWidgetItem* CHalvoCtrl::MakeItem(unsigned long long node, const CDroskTreeNode& content, bool listed,
                                      CKeyEntry** entryOut, bool onDisk) {
    QString text;
    int image = TREE_IMAGE_CATEGORY;
    if (node == m_libraryTree.GetRoot()) {
        text = Text(m_strRootTitle.empty() ? std::string(content.GetDisplayName()) : m_strRootTitle);
        image = TREE_IMAGE_ROOT;
    } else if (content.GetNodeType() == DroskNodeCategory) {
        text = QString::fromUtf8(content.GetDisplayName());
        if (SameText(content.GetDisplayName(), kPidFilesFolder) ||
            SameText(content.GetDisplayName(), kVmFilesFolder))
            image = TREE_IMAGE_FILES_FOLDER;
    } else if (content.GetNodeType() == DroskNodeFile) {
        CKeyEntry* const known = entryOut ? *entryOut : nullptr;
        m_filedAt = CFlatHash::kNone;
        const bool exists = onDisk || FileKeyInto(content.GetKey(), m_filedKey, false);
        auto* item = new CTreeItem(node, exists ? TREE_IMAGE_FILE : TREE_IMAGE_MISSING, &m_imageList);
        bool added = false;
        CKeyEntry* entry = known;
        if (!entry && !onDisk && m_bLoading && m_filedAt < m_listedEntries.size()) {
            // A listed file while loading: its entry is kept by its place in
            // the listing (AddFiles files it), a hash look-up the fewer.
            CKeyEntry*& slot = m_listedEntries[m_filedAt];
            added = !slot;
            if (!slot)
                slot = m_keyIndex->MakeUnfiled(m_filedKey, item);
            entry = slot;
        } else if (!entry) {
            entry = m_keyIndex->Insert(onDisk ? content.GetKey() : m_filedKey, item, &added);
        }
        if (!onDisk && !known)
            NoteFiling(content.GetKey(), m_filedKey, entry);
        if (!added && listed)
            entry->primary = item;
        entry->items.push_back(item);
        if (entryOut)
            *entryOut = entry;
        // While loading, the listed file of a key that a category shows
        // takes the text of the category's item (UpdateEntry shares it).
        if (!(m_bLoading && listed && !added))
            item->SetText(TitleOfKey(content.GetKey()));
        return item;
    }
    auto* item = new CTreeItem(node, image, &m_imageList);
    item->SetText(std::move(text));
    return item;
}

QTreeWidgetItem* CHalvoCtrl::InsertItem(unsigned long long node, QTreeWidgetItem* parent,
                                        QTreeWidgetItem* after) {
    QTreeWidgetItem* item = MakeItem(node, NodeContent(node), parent && IsFilesFolder(parent));
    int index = 0;
    if (parent) {
        const int at = after ? parent->indexOfChild(after) : -1;
        index = at < 0 ? parent->childCount() : at + 1;
        parent->insertChild(index, item);
    } else {
        const int at = after ? indexOfTopLevelItem(after) : -1;
        index = at < 0 ? topLevelItemCount() : at + 1;
        insertTopLevelItem(index, item);
    }
    if (CTreeRecord::IsRecording() && !m_bLoading)
        CTreeRecord::Inserted(this, item, index);
    return item;
}

QTreeWidgetItem* CHalvoCtrl::InsertItemAt(const CDroskTreeNode& content, QTreeWidgetItem* parent, int index) {
    if (!parent)
        return nullptr;
    index = std::clamp(index, 0, parent->childCount());
    // The model keeps the view's order: the node goes right after the node
    // of the item before it, or in front.
    const unsigned long long after = index == 0 ? DROSK_TREE_INSERT_FIRST : GetNode(parent->child(index - 1));
    const unsigned long long node = m_libraryTree.Insert(content, GetNode(parent), after);
    if (!node)
        return nullptr;
    QTreeWidgetItem* item = MakeItem(node, NodeContent(node), IsFilesFolder(parent));
    parent->insertChild(index, item);
    if (CTreeRecord::IsRecording() && !m_bLoading)
        CTreeRecord::Inserted(this, item, index);
    return item;
}

void CHalvoCtrl::SetItemNode(QTreeWidgetItem* item, const CDroskTreeNode& content) {
    if (!item)
        return;
    if (CTreeRecord::IsRecording())
        CTreeRecord::Changing(this, item, content);
    m_libraryTree.SetNodeItem(GetNode(item), content);
    if (content.GetNodeType() == DroskNodeFile)
        item->setText(0, TitleOfKey(content.GetKey()));
    else if (item != GetRootItem() || m_strRootTitle.empty())
        item->setText(0, QString::fromUtf8(content.GetDisplayName()));
}

void CHalvoCtrl::AddFiles() {
    const char* name = m_nLibraryKind == 0 ? kPidFilesFolder : kVmFilesFolder;
    CDroskTreeNode folder;
    folder.SetNodeType(DroskNodeCategory);
    folder.SetDisplayName(name);
    folder.SetKey(name);
    const unsigned long long folderNode = m_libraryTree.Insert(folder, 0, 0);

    // The folder and its files are put together before the view gets them
    // in one piece. Meanwhile the folder counts as the all-files folder when
    // it is to follow the root.
    QTreeWidgetItem* folderItem = MakeItem(folderNode, folder, false);
    const bool isFilesFolder = topLevelItemCount() == 1;
    m_pPendingFilesFolder = isFilesFolder ? folderItem : nullptr;

    if (!m_bLoading)
        m_folderIndex->Refresh();
    if (m_folderIndex->IsListed()) {
        // One node for all, its texts' room reused from file to file.
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        // Each listed name's entry (filed already when a category shows the
        // file), kept for the pass below; null for the names not offered.
        std::vector<CKeyEntry*>& entries = m_listedEntries;
        entries.resize(m_folderIndex->GetCount());
        // The entries the categories made for listed files, filed now in one pass.
        if (m_bLoading)
            for (CKeyEntry* entry : entries)
                if (entry)
                    m_keyIndex->File(entry);
        for (std::size_t i = 0; i < m_folderIndex->GetCount(); ++i) {
            const char* name = m_folderIndex->GetName(i);
            // A name that cannot be addressed as a key is not offered.
            if (m_folderIndex->IsFolder(i) || !CanShowFileInFiles(name) || !CFileSystem::IsSafeKey(name)) {
                entries[i] = nullptr;
                continue;
            }
            // A file a category shows takes that item's content at once, as
            // the pass below would give it.
            const CDroskTreeNode* shown = nullptr;
            if (m_bLoading && entries[i] && !entries[i]->items.empty())
                shown = m_libraryTree.FindNodeItem(GetNode(entries[i]->items.front()));
            if (!shown) {
                node.SetKey(name);
                node.SetDisplayName(name);
            }
            const CDroskTreeNode& content = shown ? *shown : node;
            folderItem->addChild(MakeItem(m_libraryTree.Insert(content, folderNode, 0), content,
                                          isFilesFolder, &entries[i], true));
        }
        // As UpdateKey(name, null) for each, with the entry already at hand.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i])
                UpdateEntry(entries[i], m_folderIndex->GetName(i), nullptr, true);
    }
    if (m_bLoading) {
        // The listing has served the load. It goes before the view takes the
        // files, which is when a large library's load needs the most memory.
        m_folderIndex->Forget();
        std::vector<CKeyEntry*>().swap(m_listedEntries);
    }
    m_pPendingFilesFolder = nullptr;
    addTopLevelItem(folderItem);
}

int CHalvoCtrl::CanShowFileInFiles(const char* fileName) {
    if (!fileName)
        return 0;
    // Hidden files (an editor's or a save's temporary, a lock) are no library files.
    if (fileName[0] == '.')
        return 0;
    // A plain file name (what a listing gives) has its extension after its
    // last dot; anything else takes the full path split.
    std::string split;
    const char* extension = nullptr;
    if (IsPlainName(fileName)) {
        const char* dot = std::strrchr(fileName, '.');
        extension = dot ? dot + 1 : "";
    } else {
        split = GetExtensionFromPath(fileName);
        extension = split.c_str();
    }
    // Tables, their locks and journals, and library documents: folded by hand,
    // as this is asked of every file a large folder lists.
    if (std::strlen(extension) == 3) {
        char folded[4] = {0};
        for (int i = 0; i < 3; ++i)
            folded[i] = static_cast<char>(
                extension[i] >= 'A' && extension[i] <= 'Z' ? extension[i] - 'A' + 'a' : extension[i]);
        for (const char* skipped : {"lck", "jnl", "tbl", HALVO_DOCUMENT_EXTENSION})
            if (std::memcmp(folded, skipped, 3) == 0)
                return 0;
    }
    if ((extension[0] | 0x20) == 'd' && extension[1] == '0')
        return 0;
    return 1;
}

CKeyEntry* CHalvoCtrl::FindKeyNode(const char* key) {
    if (!key)
        return nullptr;
    // Mostly the key has the letters of its file, which it is filed under.
    if (CKeyEntry* entry = m_keyIndex->FindFolded(key))
        return entry;
    std::string filed;
    const bool present = FileKeyInto(key, filed, false);
    if (CKeyEntry* entry = m_keyIndex->FindFolded(filed))
        return entry;
    // The disk changed since the key was filed: it was filed under another
    // file's spelling then, or folded while its file was missing.
    if (CKeyEntry* entry = m_keyIndex->FindAlias(key))
        return entry;
    if (!present)
        return nullptr;
    CKeyIndex::FoldKeyInto(key, filed);
    return m_keyIndex->FindFolded(filed);
}

void CHalvoCtrl::NoteFiling(const char* key, std::string_view filed, const CKeyEntry* entry) {
    if (!key || filed == key)
        return;
    std::string folded;
    CKeyIndex::FoldKeyInto(key, folded);
    if (filed != folded)
        m_keyIndex->SetAlias(key, entry);
}

bool CHalvoCtrl::FileKeyInto(const char* key, std::string& filed, bool onDisk) {
    if (onDisk) {
        filed = key;
        return true;
    }
    if (m_folderIndex->SpellingOf(key, m_bLoading && m_folderIndex->IsListed(), filed, &m_filedAt))
        return true;
    CKeyIndex::FoldKeyInto(key, filed);
    return false;
}

void CHalvoCtrl::UpdateKey(const char* key, CDroskTreeNode* newNode) {
    if (CKeyEntry* entry = FindKeyNode(key))
        UpdateEntry(entry, key, newNode);
}

void CHalvoCtrl::UpdateEntry(CKeyEntry* entry, const char* key, CDroskTreeNode* newNode, bool onDisk) {
    const CDroskTreeNode* content = nullptr;
    QTreeWidgetItem* source = nullptr; // the item the content comes from
    // The new key's filed text and whether its file is there, looked up once.
    bool filed = false;
    bool present = false;
    if (newNode) {
        if (newNode->GetNodeType() == DroskNodeFile) {
            present = FileKeyInto(newNode->GetKey(), m_filedKey, false);
            filed = true;
            CKeyEntry* other = m_keyIndex->FindFolded(m_filedKey);
            if (other && other != entry) {
                if (IsFilesFile(entry->primary)) {
                    entry->items.Append(other->items);
                    m_keyIndex->Remove(other);
                } else {
                    other->items.Append(entry->items);
                    m_keyIndex->Remove(entry);
                    entry = other;
                }
            }
        }
        content = newNode;
    } else {
        for (QTreeWidgetItem* item : entry->items) {
            if (!IsFilesFile(item)) {
                // Read where it is kept: the other items' nodes are set from
                // it, which never moves it.
                content = m_libraryTree.FindNodeItem(GetNode(item));
                source = item;
                break;
            }
        }
    }

    int count = 0;
    if (content && content->GetNodeType() == DroskNodeFile) {
        // The content's key is mostly the very text the entry was found by.
        if (!key || std::strcmp(content->GetKey(), key) != 0) {
            if (!filed) {
                present = FileKeyInto(content->GetKey(), m_filedKey, false);
                filed = true;
            }
            m_keyIndex->RekeyFolded(entry, m_filedKey);
            NoteFiling(content->GetKey(), m_filedKey, entry);
        }
        // While loading, the item the content comes from shows its own key's
        // title already; sharing its text saves a copy per file.
        QString title;
        if (m_bLoading && source)
            title = source->type() == CTreeItem::Type ? static_cast<CTreeItem*>(source)->GetText()
                                                      : source->text(0);
        else
            title = TitleOfKey(content->GetKey());
        const bool exists = onDisk || (filed ? present : FileExists(content->GetKey(), entry->FoldedKey()));
        const int image = exists ? TREE_IMAGE_FILE : TREE_IMAGE_MISSING;
        const bool recording = CTreeRecord::IsRecording() && !m_bLoading;
        for (QTreeWidgetItem* item : entry->items) {
            if (item != source) {
                if (recording)
                    CTreeRecord::Changing(this, item, *content);
                m_libraryTree.SetNodeItem(GetNode(item), *content);
            }
            // While loading, the source shows the title already.
            if (!(m_bLoading && item == source))
                SetItemText(item, title);
            if (!IsFilesFile(item))
                SetItemImage(item, image);
            ++count;
        }
    }
    if (IsFilesFile(entry->primary))
        SetItemImage(entry->primary, count < 2 ? TREE_IMAGE_LISTED_UNUSED : TREE_IMAGE_LISTED_USED);
}

int CHalvoCtrl::IsFileActive(const char* key) {
    const CKeyEntry* entry = FindKeyNode(key);
    return entry && entry->items.size() >= 2 ? 1 : 0;
}

void CHalvoCtrl::DeleteKey(const char* key) {
    if (!key)
        return;
    CKeyEntry* const found = FindKeyNode(key);
    if (!found)
        return;
    // The entry of this key only, by the very text it is filed under: once its
    // items are gone, a look-up by the key would fall back on a file whose
    // name differs only in case.
    const std::string filed(found->FoldedKey());
    // One item at a time, so that an item below another one of the same key
    // (only a hand-made tree file has such) is never deleted twice.
    while (CKeyEntry* entry = m_keyIndex->FindFolded(filed)) {
        QTreeWidgetItem* item = entry->items.front();
        while (item->childCount())
            RemoveItem(item->child(0));
        entry = m_keyIndex->FindFolded(filed);
        if (!entry)
            break;
        if (CTreeRecord::IsRecording())
            CTreeRecord::Removing(this, item);
        CKeyIndex::DropItem(*entry, item);
        if (entry->items.empty())
            m_keyIndex->Remove(entry);
        else if (entry->primary == item)
            entry->primary = entry->items.back();
        m_libraryTree.Delete(GetNode(item));
        DestroyItem(item);
    }
}

void CHalvoCtrl::RemoveItem(QTreeWidgetItem* item) {
    if (!item)
        return;
    CWaitCursor wait;
    // Only the subtree's top is a change of its own.
    if (m_nRemoveDepth == 0 && CTreeRecord::IsRecording())
        CTreeRecord::Removing(this, item);
    // Below the top level the subtree leaves the view in one step and is taken
    // apart detached; a top-level item stays, as its siblings' roles (root,
    // all-files folder) depend on it until it goes.
    if (QTreeWidgetItem* parent = item->parent())
        parent->removeChild(item);
    ++m_nRemoveDepth;
    while (item->childCount())
        RemoveItem(item->child(0));
    --m_nRemoveDepth;
    CDroskTreeNode node;
    if (GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile) {
        if (CKeyEntry* entry = FindKeyNode(node.GetKey())) {
            if (entry->primary == item) {
                CKeyIndex::DropItem(*entry, item);
                if (entry->items.empty())
                    m_keyIndex->Remove(entry);
                else
                    entry->primary = entry->items.back();
            } else {
                CKeyIndex::DropItem(*entry, item);
            }
            UpdateKey(node.GetKey(), nullptr);
        }
    }
    m_libraryTree.Delete(GetNode(item));
    DestroyItem(item);
}

void CHalvoCtrl::DestroyItem(QTreeWidgetItem* item) {
    if (m_hPastedItem == item)
        m_hPastedItem = nullptr;
    delete item;
}

unsigned long long CHalvoCtrl::GetNode(QTreeWidgetItem* item) const {
    if (item && item->type() == CTreeItem::Type)
        return static_cast<CTreeItem*>(item)->GetNode();
    return item ? item->data(0, Qt::UserRole).toULongLong() : 0;
}

int CHalvoCtrl::GetNodeItem(QTreeWidgetItem* item, CDroskTreeNode& node) const {
    const unsigned long long handle = GetNode(item);
    if (!handle)
        return 0;
    node = m_libraryTree.GetNodeItem(handle);
    return 1;
}

std::string CHalvoCtrl::GetFilePath(const char* key) const {
    if (!key)
        return std::string();
    return m_strLibraryPath + "\\" + key;
}

int CHalvoCtrl::GetProperties(QTreeWidgetItem* item, std::string& path, std::string& description,
                              std::string& symbol, std::string& type) {
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    path = GetFilePath(node.GetKey());
    description = node.GetDisplayName();
    const std::string code = node.GetEquipCode();
    const std::size_t underscore = code.find('_');
    if (underscore != std::string::npos) {
        symbol = code.substr(0, underscore);
        type = code.substr(underscore + 1);
    }
    return 1;
}

QTreeWidgetItem* CHalvoCtrl::GetRootItem() const {
    return topLevelItem(0);
}

QTreeWidgetItem* CHalvoCtrl::GetFilesFolder() const {
    if (m_pPendingFilesFolder)
        return m_pPendingFilesFolder;
    return topLevelItemCount() >= 2 ? topLevelItem(1) : nullptr;
}

int CHalvoCtrl::IsFilesFolder(QTreeWidgetItem* item) const {
    return item && item == GetFilesFolder() ? 1 : 0;
}

int CHalvoCtrl::IsFilesFile(QTreeWidgetItem* item) const {
    return item && item->parent() && item->parent() == GetFilesFolder() ? 1 : 0;
}

int CHalvoCtrl::FindItem(QTreeWidgetItem* item, QTreeWidgetItem* wanted) const {
    if (!item || !wanted)
        return 0;
    for (QTreeWidgetItem* at = wanted; at; at = at->parent())
        if (at == item)
            return 1;
    return 0;
}

QIcon CHalvoCtrl::GetImage(int index) const {
    const std::size_t pair = static_cast<std::size_t>(index) / 2;
    return index >= 0 && pair < m_imageList.size() ? m_imageList[pair] : QIcon();
}

void CHalvoCtrl::SetItemText(QTreeWidgetItem* item, const QString& text) {
    if (item && item->type() == CTreeItem::Type)
        static_cast<CTreeItem*>(item)->SetText(text);
    else if (item)
        item->setText(0, text);
}

void CHalvoCtrl::SetItemImage(QTreeWidgetItem* item, int image) {
    if (item && item->type() == CTreeItem::Type)
        static_cast<CTreeItem*>(item)->SetImage(image);
    else if (item)
        item->setData(0, Qt::UserRole + 1, image);
}

bool CHalvoCtrl::FileExists(const char* key, std::string_view filed) const {
    if (!CFileSystem::IsSafeKey(key))
        return false;
    // While loading, an entry is filed under a listed name exactly when its file is there.
    if (m_bLoading && m_folderIndex->IsListed())
        return m_folderIndex->ContainsExact(filed);
    return m_folderIndex->Exists(key);
}
