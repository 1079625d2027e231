// The library tree control: one library's categories and files under a root
// item, followed by the all-files folder that lists the library folder.
#pragma once

#include <halvo/component.h>
#include <halvo/export.h>
#include <halvo/halvo.h>

#include <QByteArray>
#include <QIcon>
#include <QKeySequence>
#include <QPoint>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QMimeData;
class QUndoStack;
class QKeyEvent;
class CHalvoCtrl;
class CFolderIndex;
class CKeyIndex;
struct CKeyEntry;
struct CTrackedItem;

// Drop effects and the key state bit that asks a drag for a move.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
constexpr int DROPEFFECT_LINK = 4;
constexpr int MK_SHIFT = 4;

// Receives the drag events of one control and hands them to the control when
// the window is a CHalvoCtrl.
class HALVO_API CPIDOleDropTarget {
public:
    CPIDOleDropTarget();
    virtual ~CPIDOleDropTarget();

    // Makes the window accept drops.
    int Register(QWidget* window);

    virtual int OnDragEnter(QWidget* window, const QMimeData* data, int keyState, const QPoint& point);
    virtual int OnDragOver(QWidget* window, const QMimeData* data, int keyState, const QPoint& point);
    virtual void OnDragLeave(QWidget* window);
    virtual int OnDrop(QWidget* window, const QMimeData* data, int dropEffect, const QPoint& point);
};

// A tree item is a QTreeWidgetItem*; nullptr is none. As a parent, nullptr
// stands for the top level; as an insert-after item, nullptr means last.
// Qt::UserRole holds the node handle, Qt::UserRole + 1 the normal image index.
class HALVO_API CHalvoCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CHalvoCtrl(QWidget* parent = nullptr);
    ~CHalvoCtrl() override;

    // The control's own operations, in their slot order.
    virtual int DoCut(QTreeWidgetItem* item);
    virtual int DoCopy(QTreeWidgetItem* item, int operation);
    virtual int DoPaste(QTreeWidgetItem* target);
    virtual int DoDelete(QTreeWidgetItem* item);
    virtual int DoModify(QTreeWidgetItem* item);
    virtual int DoModifyVM(QTreeWidgetItem* item);
    virtual int DoNewCategory(QTreeWidgetItem* item);
    virtual int DoNewFile(QTreeWidgetItem* item);
    virtual int DoRename(QTreeWidgetItem* item);
    virtual int DoImport(QTreeWidgetItem* item);
    virtual int DoDuplicate(QTreeWidgetItem* item);
    virtual int DoRemove(QTreeWidgetItem* item);
    virtual int DoRefresh(QTreeWidgetItem* item);
    virtual int DoProperties(QTreeWidgetItem* item);
    virtual int DoRenameFile(QTreeWidgetItem* item);
    virtual int DoRenameCategory(QTreeWidgetItem* item);
    // Points are in viewport coordinates; keyState carries MK_SHIFT.
    virtual int OnDragEnter(const QMimeData* data, int keyState, const QPoint& point);
    virtual int OnDragOver(const QMimeData* data, int keyState, const QPoint& point);
    virtual void OnDragLeave();
    virtual int OnDrop(const QMimeData* data, int dropEffect, const QPoint& point);

    // ------------------------------------------------ model
    int CreateTree(const char* treeFile, const char* libraryPath, const char* rootTitle, int readOnly,
                   PFNHALVONOTIFY notify, int libraryKind);
    void AddNewfileToVMTable(std::string treeFile, std::string key, std::string equipCode,
                             std::string displayName);

    void Init();
    QTreeWidgetItem* InsertItem(unsigned long long node, QTreeWidgetItem* parent, QTreeWidgetItem* after);
    void CopyTree(unsigned long long node, QTreeWidgetItem* parent);
    void CopyTree(QTreeWidgetItem* target, QTreeWidgetItem* sourceItem, CHalvoCtrl* sourceCtrl,
                  int pasteMode);
    void AddFiles();
    int CanShowFileInFiles(const char* fileName);
    void UpdateKey(const char* key, CDroskTreeNode* newNode);
    CKeyEntry* FindKeyNode(const char* key);
    int IsFileActive(const char* key);
    void DeleteKey(const char* key);
    void RemoveItem(QTreeWidgetItem* item);
    unsigned long long GetNode(QTreeWidgetItem* item) const;
    int GetNodeItem(QTreeWidgetItem* item, CDroskTreeNode& node) const;
    std::string GetFilePath(const char* key) const;
    int GetProperties(QTreeWidgetItem* item, std::string& path, std::string& description, std::string& symbol,
                      std::string& type);
    int IsFilesFolder(QTreeWidgetItem* item) const;
    int IsFilesFile(QTreeWidgetItem* item) const;
    int FindItem(QTreeWidgetItem* item, QTreeWidgetItem* wanted) const;
    void Save();

    // ------------------------------------------------ commands
    int CanCut(QTreeWidgetItem* item);
    int CanCopy(QTreeWidgetItem* item);
    int CanDelete(QTreeWidgetItem* item);
    int CanImport(QTreeWidgetItem* item);
    int CanModify(QTreeWidgetItem* item);
    int CanNewCategory(QTreeWidgetItem* item);
    int CanNewFile(QTreeWidgetItem* item);
    int CanRename(QTreeWidgetItem* item);
    int CanDuplicate(QTreeWidgetItem* item);
    int CanRemove(QTreeWidgetItem* item);
    int CanRefresh(QTreeWidgetItem* item);
    int CanProperties(QTreeWidgetItem* item);
    static int GetMenuItemPos(const QMenu* menu, const char* text);
    // The key that runs a command of the menu (an id of the context menu, or
    // the Edit menu's undo 0xE12B and redo 0xE12C); empty when none.
    static QKeySequence GetCommandKey(int id);

    // Right click and double click at the cursor position.
    void OnRclick(long* result);
    void OnDblclk(long* result);
    void OnSelchanged(QTreeWidgetItem* newItem, long* result);
    void OnSetFocus(QWidget* oldWidget);
    int OnCreate();
    // The same at a point of the viewport; the menu opens at globalPos.
    void OnRclickAt(const QPoint& point, const QPoint& globalPos, long* result);
    void OnDblclkAt(const QPoint& point, long* result);

    void OnModify();
    void OnNewCategory();
    void OnNewFile();
    void OnImport();
    void OnDuplicate();
    void OnDelete();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnRemove();
    void OnRename();
    void OnRefresh();
    void OnProperties();
    // Routes a command id of the context menu to its handler.
    void OnCommand(int id);

    // ------------------------------------------------ items
    std::string GetNextAvailableFileName(const char* path);

    // ------------------------------------------------ clipboard and drag
    int CanPaste(QTreeWidgetItem* item);
    int IsValidDropTarget(QTreeWidgetItem* item, const QMimeData* data);
    int CanMoveOnDrag();
    // A copy of the shared clipboard block; empty when there is none.
    QByteArray GetGlobalCopyData();
    void SetOperation(int move);
    void DoScrollOnDragOver(const QPoint& point);
    void OnBegindrag(QTreeWidgetItem* item, long* result);

    // ------------------------------------------------ editing and properties
    void UpdatePropWnd(QTreeWidgetItem* item);

    // ------------------------------------------------ state, for the owner and tests
    const CDroskTree& GetLibraryTree() const { return m_libraryTree; }
    const std::string& GetTreeFile() const { return m_strTreeFile; }
    const std::string& GetLibraryPath() const { return m_strLibraryPath; }
    const std::string& GetRootTitle() const { return m_strRootTitle; }
    const std::string& GetPropertiesFile() const { return m_strPropertiesFile; }
    int IsReadOnly() const { return m_bReadOnly; }
    int GetLibraryKind() const { return m_nLibraryKind; }
    PFNHALVONOTIFY GetNotify() const { return m_pfnNotify; }
    QTreeWidgetItem* GetPastedItem() const { return m_hPastedItem; }
    // The icon pair of an even image index (0, 2, ... 14).
    QIcon GetImage(int index) const;
    // The root item and the all-files folder (nullptr when absent).
    QTreeWidgetItem* GetRootItem() const;
    QTreeWidgetItem* GetFilesFolder() const;
    /// True while the control reads its tree file again and gives the user's
    /// view back: its current item then changes without the user.
    bool IsCatchingUp() const { return m_bRestoringView; }
    /// Lays the items out, as the view does; while a long change holds the
    /// layout, only once that change is over.
    void doItemsLayout() override;

    // ------------------------------------------------ undo, view state, details
    // The undo stack of the window the control is in: every edit made
    // through the control becomes one step on it (null: edits are not kept).
    void SetUndoStack(QUndoStack* stack) { m_pUndoStack = stack; }
    QUndoStack* GetUndoStack() const { return m_pUndoStack; }
    // Undoes or redoes the next step of the stack; 1 when it was made, 0 when
    // there was none or it was refused (the user has been told why).
    int Undo();
    int Redo();
    // Expanded categories, the current item and the scroll position, as bytes
    // a host keeps between sessions; restoring bytes that are no such state
    // changes nothing and gives 0.
    QByteArray SaveViewState() const;
    int RestoreViewState(const QByteArray& state);
    // The categories that show the file, as the user reads them ("Pumps",
    // "Valves > Sub"); the root when the file lies right under it.
    QStringList GetFileCategories(const char* key);
    // The number of files under a category, its subcategories included (a
    // file shown twice counts once).
    int CountFilesUnder(QTreeWidgetItem* item) const;
    // The item the clipboard holds cut and not yet pasted, when it is one of
    // this control's (it is drawn faded), or null.
    QTreeWidgetItem* GetCutItem() const;

signals:
    // The tree, or a file it lists, was changed through this control, or the
    // tree was read again: whatever shows one of its items should look again.
    void TreeChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    CDroskTree m_libraryTree;
    std::unique_ptr<CKeyIndex> m_keyIndex;
    std::string m_strTreeFile;
    std::string m_strLibraryPath;
    std::string m_strRootTitle;
    std::vector<QIcon> m_imageList;
    int m_bReadOnly = 0;
    int m_bInitialized = 0;
    CPIDOleDropTarget m_dropTarget;
    unsigned int m_nClipboardFormat = 0;
    int m_nScrollDelay = 250;
    std::uint32_t m_dwLastScroll = 0;
    int m_nScrollZone = 0;
    PFNHALVONOTIFY m_pfnNotify = nullptr;
    std::string m_strPropertiesFile;
    QTreeWidgetItem* m_hPastedItem = nullptr;
    int m_nLibraryKind = 0;

    static QMimeData* m_pOleDataSource;

private:
    // The clipboard's share of construction and destruction.
    void InitClipboard();
    void ReleaseClipboard();
    // Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+D; true when the key was taken.
    bool HandleClipboardKey(QKeyEvent* event);
    // Takes the item out and saves at once in a change of its own; false
    // when the change could not be made or the tree file not be saved.
    bool RemoveAndSave(QTreeWidgetItem* item);
    // Takes back what a failed paste added: its items and the files it copied.
    void TakeBackPaste(QTreeWidgetItem* pasted, const std::vector<QTreeWidgetItem*>& listed,
                       const std::vector<std::string>& copiedFiles);
    // The one message of a failed paste; text has %1 for the folder.
    void ReportPasteFailure(const QString& text, const std::string& folder);

    // A detached item for a node, entered in the key index (listed: it goes
    // into the all-files folder; onDisk: the key is a name the folder listing
    // has just given, so it need not be looked up). entryOut receives the
    // key's entry; one it holds already is taken as the key's, found before.
    QTreeWidgetItem* MakeItem(unsigned long long node, const CDroskTreeNode& content, bool listed,
                              CKeyEntry** entryOut = nullptr, bool onDisk = false);
    // A node's content where the tree keeps it (an empty node for none);
    // valid until nodes are added or deleted.
    const CDroskTreeNode& NodeContent(unsigned long long node) const;
    // UpdateKey on an entry already found (onDisk as for MakeItem).
    void UpdateEntry(CKeyEntry* entry, const char* key, CDroskTreeNode* newNode, bool onDisk = false);
    void DestroyItem(QTreeWidgetItem* item);
    void SetItemImage(QTreeWidgetItem* item, int image);
    void SetItemText(QTreeWidgetItem* item, const QString& text);
    // filed: the text the key's entry is filed under.
    bool FileExists(const char* key, std::string_view filed) const;
    // The text the key index files a key under: the name of the file the key
    // stands for when there is one (true): the key's own letters first,
    // another spelling only when no file has them; else the key folded
    // (false). onDisk: the key is a name the listing has just given.
    bool FileKeyInto(const char* key, std::string& filed, bool onDisk);
    // Remembers a key filed under another file's spelling, so that the key
    // still finds its entry once the disk no longer has that spelling.
    void NoteFiling(const char* key, std::string_view filed, const CKeyEntry* entry);
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    void ShowKeyboardMenu();
    // The Delete key's Remove of a category that holds items asks first.
    bool ConfirmRemoveByKey(QTreeWidgetItem* item);
    // Selects the item, expanding its parents so that it can be seen.
    void SelectItem(QTreeWidgetItem* item);

    // The library folder's names; while CreateTree runs, its one listing
    // answers every question, so that loading asks the disk once.
    std::unique_ptr<CFolderIndex> m_folderIndex;
    bool m_bLoading = false;
    // Room for the filed key of the item being made.
    std::string m_filedKey;
    // While loading: the key entry of each name of the listing, once an item
    // is filed under it, and the place in the listing of the last filed name.
    std::vector<CKeyEntry*> m_listedEntries;
    uint32_t m_filedAt = 0;
    // The all-files folder while AddFiles fills it, before the view has it.
    QTreeWidgetItem* m_pPendingFilesFolder = nullptr;

    // Draws cut items faded and the selection of an unfocused tree inactive.
    class CTreeItemDelegate* m_pDelegate = nullptr;

    // ---- the view's layout held by a long change (layout_hold.cpp)
    friend class CLayoutHold;
    int m_nLayoutHold = 0;
    bool m_bLayoutPending = false;

    // ---- undo (tree_record.cpp, tree_undo.cpp)
    friend class CTreeStepApplier;
    QUndoStack* m_pUndoStack = nullptr;
    // Nested RemoveItem calls: only the outermost removal is a change of its own.
    int m_nRemoveDepth = 0;
    // A new item for the content at a position of the parent's children,
    // in the model and the view.
    QTreeWidgetItem* InsertItemAt(const CDroskTreeNode& content, QTreeWidgetItem* parent, int index);
    // Gives an item new node content (and its text), as a category's rename does.
    void SetItemNode(QTreeWidgetItem* item, const CDroskTreeNode& content);

    // ---- the tree file, shared with other windows and programs (tree_sync.cpp)
    friend class CTreeChange;
    friend class CTreeBusy;
    friend class CTreeFileLinks;
    // The items of the model and of the folder listing at hand, as loading makes them.
    void BuildItems();
    // An item with its place, to be found again after a reload.
    CTrackedItem Track(QTreeWidgetItem* item) const;
    // CatchUp for one item; false when it is gone (the user is told).
    bool CatchUpWith(CTrackedItem& tracked);
    // When another window or program changed the tree file since this
    // control read or saved it: reloads it, keeping the view where the
    // items still exist, and finds the tracked items again (null when gone).
    // True when it reloaded.
    bool CatchUp(const std::vector<CTrackedItem*>& tracked);
    void ReloadKeepingView(const std::vector<CTrackedItem*>& tracked);
    // Gives a library whose tree file did not load its root, before the
    // first change is saved; the all-files folder that stood in for the root
    // becomes the all-files folder again.
    void MakeRoot(const std::vector<CTrackedItem*>& tracked);
    // Tells the user that an item the command was for is no longer there.
    void ReportGone(const CTrackedItem& tracked);
    // Saves now and tells the other controls of the same file.
    bool SaveNow();
    // Asks for a look at the tree file once the control is idle.
    void ScheduleSync();
    void SyncNow();
    // The listed item of a key, or null.
    QTreeWidgetItem* ListedItemOf(const char* key);

    int m_nBusy = 0;        // operations under way (a dialog, a menu, a drag may be open)
    int m_nChangeDepth = 0; // nested read-modify-writes of the tree file
    bool m_bSavePending = false;
    bool m_bSyncWanted = false;
    bool m_bSyncQueued = false;
    // A reload gives the user's item back: no selection of the user's own.
    bool m_bRestoringView = false;
    // The tree file did not load: the all-files folder stands in for the root.
    bool m_bNoRoot = false;
};
