/// \file tree.h
/// \brief The library tree control: one library's categories and files under a root
/// item, followed by the all-files folder that lists the library folder.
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
class CTreeChange;

/// Drop effects and the key state bit that asks a drag for a move.
constexpr int DROPEFFECT_NONE = 0;
/// A drop copies.
constexpr int DROPEFFECT_COPY = 1;
/// A drop moves.
constexpr int DROPEFFECT_MOVE = 2;
/// A drop links (not used by the library trees).
constexpr int DROPEFFECT_LINK = 4;
/// The key state bit of a drag with Shift held: a move.
constexpr int MK_SHIFT = 4;

/// Receives the drag events of one control and hands them to the control when
/// the window is a CHalvoCtrl.
class HALVO_API CPIDOleDropTarget {
public:
    CPIDOleDropTarget();
    virtual ~CPIDOleDropTarget();

    /// Makes the window accept drops.
    int Register(QWidget* window);

    /// A drag entered the window: the control's answer (a DROPEFFECT_ value).
    virtual int OnDragEnter(QWidget* window, const QMimeData* data, int keyState, const QPoint& point);
    /// A drag moved over the window: the control's answer (a DROPEFFECT_ value).
    virtual int OnDragOver(QWidget* window, const QMimeData* data, int keyState, const QPoint& point);
    /// The drag left the window.
    virtual void OnDragLeave(QWidget* window);
    /// A drop on the window: non-zero when the control took it.
    virtual int OnDrop(QWidget* window, const QMimeData* data, int dropEffect, const QPoint& point);
};

/// A tree item is a QTreeWidgetItem*; nullptr is none. As a parent, nullptr
/// stands for the top level; as an insert-after item, nullptr means last.
/// Qt::UserRole holds the node handle, Qt::UserRole + 1 the normal image index.
class HALVO_API CHalvoCtrl : public QTreeWidget {
    Q_OBJECT

public:
    /// An empty control; CreateTree() loads a library into it.
    explicit CHalvoCtrl(QWidget* parent = nullptr);
    ~CHalvoCtrl() override;

    /// The control's own operations, in their slot order.
    virtual int DoCut(QTreeWidgetItem* item);
    /// Puts the item on the module's own clipboard (never the system's) for
    /// a later paste, as a copy (operation 0) or a cut (1). 0 for no item or an
    /// item of another control; the clipboard then keeps what it had.
    virtual int DoCopy(QTreeWidgetItem* item, int operation);
    /// Pastes the clipboard's item under the target category of this control
    /// (copying the files a paste into another library needs); 1 when pasted.
    /// Several items put there together are pasted together, as one step.
    virtual int DoPaste(QTreeWidgetItem* target);
    /// Asks, then removes every item of the file's key and moves the file to
    /// the trash (or deletes it where there is none); 1 when asked and done
    /// or declined, 0 when the tree file could not be changed.
    virtual int DoDelete(QTreeWidgetItem* item);
    /// Opens the item's file in the P&ID editor (`zaPIDEditor.exe` in the
    /// `SourceDir` install folder) and waits for it to end; 0 for no file item
    /// or a missing editor (the user is told).
    virtual int DoModify(QTreeWidgetItem* item);
    /// Opens the volumetric-model file of the item in its editor.
    virtual int DoModifyVM(QTreeWidgetItem* item);
    /// Asks for a name and adds a category under the item.
    virtual int DoNewCategory(QTreeWidgetItem* item);
    /// The new-file dialog makes a file from the blank template of the system
    /// library (`blank.xml`, `blank.nbs`) and files it under the item; 1 when made.
    virtual int DoNewFile(QTreeWidgetItem* item);
    /// Renames the item: DoRenameFile() for a file, DoRenameCategory() for a category.
    virtual int DoRename(QTreeWidgetItem* item);
    /// Saves the tree as it is under the tree file's lock; importing has
    /// nothing else to do here. Returns 1.
    virtual int DoImport(QTreeWidgetItem* item);
    /// Copies the item (a file gets a copy of its file under a free name)
    /// beside it, as a paste would; 1 when copied.
    virtual int DoDuplicate(QTreeWidgetItem* item);
    /// Takes the item (and its subtree) out of the tree; the files stay.
    virtual int DoRemove(QTreeWidgetItem* item);
    /// Reads the tree file and the folder again, keeping what was open and selected.
    virtual int DoRefresh(QTreeWidgetItem* item);
    /// Shows the properties of the item's file in a view-only dialog; 0 for
    /// an item that is no file.
    virtual int DoProperties(QTreeWidgetItem* item);
    /// The rename dialog of a file: its description, symbol and type, and its
    /// file name on disk (a key that is no plain file name can only be viewed).
    virtual int DoRenameFile(QTreeWidgetItem* item);
    /// Renames a category.
    virtual int DoRenameCategory(QTreeWidgetItem* item);
    /// Points are in viewport coordinates; keyState carries MK_SHIFT.
    virtual int OnDragEnter(const QMimeData* data, int keyState, const QPoint& point);
    /// A drag moves over the control: the drop effect it would have there.
    virtual int OnDragOver(const QMimeData* data, int keyState, const QPoint& point);
    /// The drag left the control.
    virtual void OnDragLeave();
    /// A drop: pastes the dragged item there; non-zero when taken.
    virtual int OnDrop(const QMimeData* data, int dropEffect, const QPoint& point);

    // ------------------------------------------------ model
    /// Loads a library: its tree file, its folder (null or empty: the tree
    /// file's folder), the root item's title, whether it is read-only, the
    /// host's notification and the library kind (HALVO_LIBRARY_PID or
    /// HALVO_LIBRARY_VM). A tree file that does not load shows the all-files
    /// folder alone. Returns 1.
    int CreateTree(const char* treeFile, const char* libraryPath, const char* rootTitle, int readOnly,
                   PFNHALVONOTIFY notify, int libraryKind);
    /// Files a new volumetric-model file, with its key, equipment code and
    /// display name, under the current item, and saves the tree to treeFile.
    void AddNewfileToVMTable(std::string treeFile, std::string key, std::string equipCode,
                             std::string displayName);

    /// Sets up the images and the clipboard once.
    void Init();
    /// An item for the node of the library tree under parent, after the item
    /// given (null: last).
    QTreeWidgetItem* InsertItem(unsigned long long node, QTreeWidgetItem* parent, QTreeWidgetItem* after);
    /// Items for the node and its subtree under parent.
    void CopyTree(unsigned long long node, QTreeWidgetItem* parent);
    /// Copies an item of a control (this or another) and its subtree under
    /// the target, as a paste of the mode does.
    void CopyTree(QTreeWidgetItem* target, QTreeWidgetItem* sourceItem, CHalvoCtrl* sourceCtrl,
                  int pasteMode);
    /// Fills the all-files folder from the library folder's listing.
    void AddFiles();
    /// Non-zero when a file of the folder belongs in the all-files folder:
    /// not hidden, not a table, lock or library document.
    int CanShowFileInFiles(const char* fileName);
    /// Gives every item of the key the node's content.
    void UpdateKey(const char* key, CDroskTreeNode* newNode);
    /// The key's entry in the control's index; null when none.
    CKeyEntry* FindKeyNode(const char* key);
    /// Non-zero when the key's file is filed in the tree (not only listed).
    int IsFileActive(const char* key);
    /// Removes every item of the key.
    void DeleteKey(const char* key);
    /// Removes the item, its subtree and their nodes.
    void RemoveItem(QTreeWidgetItem* item);
    /// The item's node handle; 0 for none.
    unsigned long long GetNode(QTreeWidgetItem* item) const;
    /// Copies the item's node content into node; 0 for an item without one.
    int GetNodeItem(QTreeWidgetItem* item, CDroskTreeNode& node) const;
    /// The key's path: the library folder, `\\` and the key.
    std::string GetFilePath(const char* key) const;
    /// The file's path, its description (display name), and its item symbol
    /// and type (the equipment code split at its `_`); 0 for no file item.
    int GetProperties(QTreeWidgetItem* item, std::string& path, std::string& description, std::string& symbol,
                      std::string& type);
    /// Non-zero for the all-files folder.
    int IsFilesFolder(QTreeWidgetItem* item) const;
    /// Non-zero for an item of the all-files folder.
    int IsFilesFile(QTreeWidgetItem* item) const;
    /// Non-zero when wanted is item or lies below it.
    int FindItem(QTreeWidgetItem* item, QTreeWidgetItem* wanted) const;
    /// Saves the tree file (within a change, once at its end).
    void Save();

    // ------------------------------------------------ commands
    /// \name Command rules
    /// Non-zero when the command applies to the item: never to the root or
    /// the all-files folder, and no change in a read-only library.
    //@{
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
    //@}
    /// The position of the menu's action with the text; -1 when none.
    static int GetMenuItemPos(const QMenu* menu, const char* text);
    /// The key that runs a command of the menu (an id of the context menu, or
    /// the Edit menu's undo 0xE12B and redo 0xE12C); empty when none.
    static QKeySequence GetCommandKey(int id);

    /// Right click and double click at the cursor position.
    void OnRclick(long* result);
    /// A double click at the cursor: modifies the file there (DoModify(),
    /// DoModifyVM()).
    void OnDblclk(long* result);
    /// The selection changed: the properties follow.
    void OnSelchanged(QTreeWidgetItem* newItem, long* result);
    /// The control got the focus.
    void OnSetFocus(QWidget* oldWidget);
    /// Runs Init(); returns 0.
    int OnCreate();
    /// The same at a point of the viewport; the menu opens at globalPos.
    void OnRclickAt(const QPoint& point, const QPoint& globalPos, long* result);
    /// A double click at a point of the viewport.
    void OnDblclkAt(const QPoint& point, long* result);

    /// \name Command handlers
    /// The context menu's commands, on the selected item.
    //@{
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
    /// Routes a command id of the context menu to its handler.
    //@}
    void OnCommand(int id);

    // ------------------------------------------------ items
    /// A file name like the path's that the folder does not hold yet.
    std::string GetNextAvailableFileName(const char* path);

    // ------------------------------------------------ clipboard and drag
    /// Non-zero when the clipboard holds an item that may be pasted there.
    int CanPaste(QTreeWidgetItem* item);
    /// Non-zero when the dragged data may be dropped on the item.
    int IsValidDropTarget(QTreeWidgetItem* item, const QMimeData* data);
    /// Non-zero when the dragged item may leave its control.
    int CanMoveOnDrag();
    /// A copy of the shared clipboard block; empty when there is none.
    QByteArray GetGlobalCopyData();
    /// Marks the clipboard's item for a move (cut) or a copy, as the drag's
    /// keys ask; a copy from another control becomes a duplicate.
    void SetOperation(int move);
    /// Scrolls when a drag nears the edge.
    void DoScrollOnDragOver(const QPoint& point);
    /// Starts dragging the item.
    void OnBegindrag(QTreeWidgetItem* item, long* result);

    /// Copies files from outside the library (native paths of files of the
    /// library's kind) into the library folder, each under the first free
    /// name as a paste names it, and files them under the category (or only
    /// lists them, dropped on the all-files folder), as one step of undo.
    /// Returns the number of files added; 0 when nothing was (the user has
    /// been told why, or stopped it).
    int DoDropFiles(QTreeWidgetItem* target, const QStringList& files);

    /// 1 when "Show in Folder" applies: the library folder is known.
    int CanShowInFolder(QTreeWidgetItem* item);
    /// Has the desktop's file manager show the library folder, with the
    /// item's file selected when it is one on disk; 1 when a file manager
    /// was reached.
    int DoShowInFolder(QTreeWidgetItem* item);

    /// The number of items selected (the library window's trees select
    /// several with Ctrl- and Shift-click; other trees one at most).
    int GetSelectedCount() const;
    /// 1 when the command applies to the selected items together: Remove,
    /// Cut, Copy and Duplicate when it applies to every one of them, Delete
    /// when every one is a file that may be deleted, Refresh always; the
    /// other commands (Paste among them: it has one target) work on one item.
    int CanRunOnSelection(int id);
    /// Takes the items (and what they hold) out of the tree as one step:
    /// one save, one undo step; ask: one question naming how many first.
    /// 1 when done or declined, 0 when refused (the user has been told why).
    int DoRemoveItems(const std::vector<QTreeWidgetItem*>& items, bool ask);
    /// Deletes the listed files of the items from the library and its folder
    /// as one step, after one question naming how many: one save, one undo
    /// step. 1 when done or declined, 0 when refused or the tree file could
    /// not be saved (the user has been told why; nothing changed).
    int DoDeleteItems(const std::vector<QTreeWidgetItem*>& items);
    /// Puts the items (none below another, in the tree's order) on the
    /// clipboard together, as DoCopy() puts one; a later paste or drop takes
    /// them all as one step. 0 for no items or one of another control; the
    /// clipboard then keeps what it had.
    int DoCopyItems(const std::vector<QTreeWidgetItem*>& items, int operation);
    /// Copies each file item beside itself (a copy of its file under a free
    /// name) as one step with one save, and selects the copies; one item is
    /// DoDuplicate(). 1 when copied or stopped by the user, 0 when refused
    /// (an item that may not be duplicated) or nothing could be saved.
    int DoDuplicateItems(const std::vector<QTreeWidgetItem*>& items);

    // ------------------------------------------------ editing and properties
    /// Writes the item's properties page (its display name, as HTML) and tells
    /// the host's notification (code 1); nothing without a notification.
    void UpdatePropWnd(QTreeWidgetItem* item);

    // ------------------------------------------------ state, for the owner and tests
    /// The library tree as loaded and changed.
    const CDroskTree& GetLibraryTree() const { return m_libraryTree; }
    /// The tree file CreateTree() was given.
    const std::string& GetTreeFile() const { return m_strTreeFile; }
    /// The library folder.
    const std::string& GetLibraryPath() const { return m_strLibraryPath; }
    /// The root item's title.
    const std::string& GetRootTitle() const { return m_strRootTitle; }
    /// The last properties page written.
    const std::string& GetPropertiesFile() const { return m_strPropertiesFile; }
    /// Non-zero for a read-only library.
    int IsReadOnly() const { return m_bReadOnly; }
    /// HALVO_LIBRARY_PID or HALVO_LIBRARY_VM.
    int GetLibraryKind() const { return m_nLibraryKind; }
    /// The host's notification.
    PFNHALVONOTIFY GetNotify() const { return m_pfnNotify; }
    /// The item the last paste made; null when none.
    QTreeWidgetItem* GetPastedItem() const { return m_hPastedItem; }
    /// The icon pair of an even image index (0, 2, ... 14).
    QIcon GetImage(int index) const;
    /// The root item and the all-files folder (nullptr when absent).
    QTreeWidgetItem* GetRootItem() const;
    /// The all-files folder (nullptr when absent).
    QTreeWidgetItem* GetFilesFolder() const;
    /// True while the control reads its tree file again and gives the user's
    /// view back: its current item then changes without the user.
    bool IsCatchingUp() const { return m_bRestoringView; }
    /// Lays the items out, as the view does; while a long change holds the
    /// layout, only once that change is over.
    void doItemsLayout() override;

    // ------------------------------------------------ undo, view state, details
    /// The undo stack of the window the control is in: every edit made
    /// through the control becomes one step on it (null: edits are not kept).
    void SetUndoStack(QUndoStack* stack) { m_pUndoStack = stack; }
    /// The undo stack of SetUndoStack(); null when none.
    QUndoStack* GetUndoStack() const { return m_pUndoStack; }
    /// Undoes or redoes the next step of the stack; 1 when it was made, 0 when
    /// there was none or it was refused (the user has been told why).
    int Undo();
    /// Redoes the next step, as Undo() undoes one.
    int Redo();
    /// Expanded categories, the current item and the scroll position, as bytes
    /// a host keeps between sessions; restoring bytes that are no such state
    /// changes nothing and gives 0.
    QByteArray SaveViewState() const;
    /// Restores a state of SaveViewState(); 1 when it was one.
    int RestoreViewState(const QByteArray& state);
    /// The categories that show the file, as the user reads them ("Pumps",
    /// "Valves > Sub"); the root when the file lies right under it.
    QStringList GetFileCategories(const char* key);
    /// The number of files under a category, its subcategories included (a
    /// file shown twice counts once).
    int CountFilesUnder(QTreeWidgetItem* item) const;
    /// The item the clipboard holds cut and not yet pasted (the first of
    /// several), when it is one of this control's (it is drawn faded), or null.
    QTreeWidgetItem* GetCutItem() const;

signals:
    /// The tree, or a file it lists, was changed through this control, or the
    /// tree was read again: whatever shows one of its items should look again.
    void TreeChanged();

protected:
    /// \name Qt event handlers
    /// Qt's events, routed to the control's handlers.
    //@{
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

    //@}
    /// The library tree.
    CDroskTree m_libraryTree;
    /// The items of each key.
    std::unique_ptr<CKeyIndex> m_keyIndex;
    /// See GetTreeFile().
    std::string m_strTreeFile;
    /// See GetLibraryPath().
    std::string m_strLibraryPath;
    /// See GetRootTitle().
    std::string m_strRootTitle;
    /// The image pairs.
    std::vector<QIcon> m_imageList;
    /// See IsReadOnly().
    int m_bReadOnly = 0;
    /// Init() has run.
    int m_bInitialized = 0;
    /// The control's drop target.
    CPIDOleDropTarget m_dropTarget;
    /// The module's clipboard format.
    unsigned int m_nClipboardFormat = 0;
    /// Milliseconds between scroll steps of a drag.
    int m_nScrollDelay = 250;
    /// When a drag last scrolled.
    std::uint32_t m_dwLastScroll = 0;
    /// Pixels from the edge where a drag scrolls.
    int m_nScrollZone = 0;
    /// See GetNotify().
    PFNHALVONOTIFY m_pfnNotify = nullptr;
    /// See GetPropertiesFile().
    std::string m_strPropertiesFile;
    /// See GetPastedItem().
    QTreeWidgetItem* m_hPastedItem = nullptr;
    /// See GetLibraryKind().
    int m_nLibraryKind = 0;

    /// The process-wide clipboard of the module.
    static QMimeData* m_pOleDataSource;

private:
    /// The clipboard's share of construction and destruction.
    void InitClipboard();
    void ReleaseClipboard();
    /// Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+D; true when the key was taken.
    bool HandleClipboardKey(QKeyEvent* event);
    /// Takes the items out and saves at once in a change of its own; false
    /// when the change could not be made or the tree file not be saved.
    bool RemoveAndSave(const std::vector<QTreeWidgetItem*>& items);
    /// Takes back what a failed paste added: its items and the files it copied.
    void TakeBackPaste(const std::vector<QTreeWidgetItem*>& pasted,
                       const std::vector<QTreeWidgetItem*>& listed,
                       const std::vector<std::string>& copiedFiles);
    /// Pastes the clipboard's items under the target, or each beside itself
    /// (under its parent) when the target is null; as DoPaste() returns.
    int PasteClipboard(QTreeWidgetItem* target);
    /// The items the clipboard holds cut, when they are this control's.
    std::vector<QTreeWidgetItem*> GetCutItems() const;
    /// The top items the last paste made.
    std::vector<QTreeWidgetItem*> m_pastedItems;
    /// The one message of a failed paste; text has %1 for the folder.
    void ReportPasteFailure(const QString& text, const std::string& folder);

    /// A detached item for a node, entered in the key index (listed: it goes
    /// into the all-files folder; onDisk: the key is a name the folder listing
    /// has just given, so it need not be looked up). entryOut receives the
    /// key's entry; one it holds already is taken as the key's, found before.
    QTreeWidgetItem* MakeItem(unsigned long long node, const CDroskTreeNode& content, bool listed,
                              CKeyEntry** entryOut = nullptr, bool onDisk = false);
    /// A node's content where the tree keeps it (an empty node for none);
    /// valid until nodes are added or deleted.
    const CDroskTreeNode& NodeContent(unsigned long long node) const;
    /// UpdateKey on an entry already found (onDisk as for MakeItem).
    void UpdateEntry(CKeyEntry* entry, const char* key, CDroskTreeNode* newNode, bool onDisk = false);
    void DestroyItem(QTreeWidgetItem* item);
    void SetItemImage(QTreeWidgetItem* item, int image);
    void SetItemText(QTreeWidgetItem* item, const QString& text);
    /// filed: the text the key's entry is filed under.
    bool FileExists(const char* key, std::string_view filed) const;
    /// The text the key index files a key under: the name of the file the key
    /// stands for when there is one (true): the key's own letters first,
    /// another spelling only when no file has them; else the key folded
    /// (false). onDisk: the key is a name the listing has just given.
    bool FileKeyInto(const char* key, std::string& filed, bool onDisk);
    /// Remembers a key filed under another file's spelling, so that the key
    /// still finds its entry once the disk no longer has that spelling.
    void NoteFiling(const char* key, std::string_view filed, const CKeyEntry* entry);
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    void ShowKeyboardMenu();
    /// The Delete key's Remove of a category that holds items asks first.
    bool ConfirmRemoveByKey(QTreeWidgetItem* item);
    /// Selects the item, expanding its parents so that it can be seen.
    void SelectItem(QTreeWidgetItem* item);
    // ---- several selected items (tree_selection.cpp); each false or
    // nothing done while at most one item is selected.
    // The selected items in the tree's order, none below another one.
    std::vector<QTreeWidgetItem*> SelectedTops() const;
    // Makes the first of the items current and adds them all to the
    // selection in one go: one at a time, each is merged with all selected
    // before it.
    void SelectAll(const std::vector<QTreeWidgetItem*>& items);
    // The keys while several items are selected; true when the key was taken.
    bool HandleSelectionKey(QKeyEvent* event);
    // Runs a command of the menus on the selected items; true when taken.
    // askRemove: Remove asks first, as from the keyboard.
    bool RunOnSelection(int id, bool askRemove = false);
    // Grays what does not apply to the selected items.
    void GrayForSelection(QMenu* menu);
    // The items are this control's and the command's rule takes every one
    // (false for none, or a command that works on one item).
    bool AppliesToAll(const std::vector<QTreeWidgetItem*>& items, int id);
    // Tells why the command (named so when name is given) does not apply to
    // the selected items.
    void ReportNotOnSelection(int id, const QString& name = QString());
    // Takes the keys' items out of the open change, saves it and then moves
    // their files to the trash (or erases them where there is none); false
    // when the save failed, with no file moved.
    bool DeleteKeysAndFiles(CTreeChange& change, const std::vector<std::string>& keys);

    /// The library folder's names; while CreateTree runs, its one listing
    /// answers every question, so that loading asks the disk once.
    std::unique_ptr<CFolderIndex> m_folderIndex;
    bool m_bLoading = false;
    /// Room for the filed key of the item being made.
    std::string m_filedKey;
    /// While loading: the key entry of each name of the listing, once an item
    /// is filed under it, and the place in the listing of the last filed name.
    std::vector<CKeyEntry*> m_listedEntries;
    uint32_t m_filedAt = 0;
    /// The all-files folder while AddFiles fills it, before the view has it.
    QTreeWidgetItem* m_pPendingFilesFolder = nullptr;

    /// Draws cut items faded and the selection of an unfocused tree inactive.
    class CTreeItemDelegate* m_pDelegate = nullptr;

    // ---- the view's layout held by a long change (layout_hold.cpp)
    friend class CLayoutHold;
    int m_nLayoutHold = 0;
    bool m_bLayoutPending = false;

    // ---- undo (tree_record.cpp, tree_undo.cpp)
    friend class CTreeStepApplier;
    QUndoStack* m_pUndoStack = nullptr;
    /// Nested RemoveItem calls: only the outermost removal is a change of its own.
    int m_nRemoveDepth = 0;
    /// A new item for the content at a position of the parent's children,
    /// in the model and the view.
    QTreeWidgetItem* InsertItemAt(const CDroskTreeNode& content, QTreeWidgetItem* parent, int index);
    /// Gives an item new node content (and its text), as a category's rename does.
    void SetItemNode(QTreeWidgetItem* item, const CDroskTreeNode& content);

    // ---- the tree file, shared with other windows and programs (tree_sync.cpp)
    friend class CTreeChange;
    friend class CTreeBusy;
    friend class CTreeFileLinks;
    /// The items of the model and of the folder listing at hand, as loading makes them.
    void BuildItems();
    /// An item with its place, to be found again after a reload.
    CTrackedItem Track(QTreeWidgetItem* item) const;
    std::vector<CTrackedItem> Track(const std::vector<QTreeWidgetItem*>& items) const;
    /// CatchUp for one item; false when it is gone (the user is told).
    bool CatchUpWith(CTrackedItem& tracked);
    /// When another window or program changed the tree file since this
    /// control read or saved it: reloads it, keeping the view where the
    /// items still exist, and finds the tracked items again (null when gone).
    /// True when it reloaded.
    bool CatchUp(const std::vector<CTrackedItem*>& tracked);
    void ReloadKeepingView(const std::vector<CTrackedItem*>& tracked);
    /// Gives a library whose tree file did not load its root, before the
    /// first change is saved; the all-files folder that stood in for the root
    /// becomes the all-files folder again.
    void MakeRoot(const std::vector<CTrackedItem*>& tracked);
    /// Tells the user that an item the command was for is no longer there.
    void ReportGone(const CTrackedItem& tracked);
    /// Saves now and tells the other controls of the same file.
    bool SaveNow();
    /// Asks for a look at the tree file once the control is idle.
    void ScheduleSync();
    void SyncNow();
    /// The listed item of a key, or null.
    QTreeWidgetItem* ListedItemOf(const char* key);

    int m_nBusy = 0;        ///< operations under way (a dialog, a menu, a drag may be open)
    int m_nChangeDepth = 0; ///< nested read-modify-writes of the tree file
    bool m_bSavePending = false;
    bool m_bSyncWanted = false;
    bool m_bSyncQueued = false;
    /// A reload gives the user's item back: no selection of the user's own.
    bool m_bRestoringView = false;
    /// The tree file did not load: the all-files folder stands in for the root.
    bool m_bNoRoot = false;
};
