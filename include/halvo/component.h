/// \file component.h
/// \brief The P&ID library component: library trees, default-assignment tables and
/// table files, plus the registry utility, project services and file utility
/// that the module calls. Exported from libhalvo-component.
#pragma once

#include <halvo/export.h>
#include <halvo/strlist.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- trees

/// The kind of a library tree node.
enum enumDroskNodeType { DroskNodeNone = 0, DroskNodeCategory = 1, DroskNodeFile = 2 };

/// One node of a library tree, a category or a file: its type, display
/// name, key and equipment code. A value type.
class HALVO_COMPONENT_API CDroskTreeNode {
public:
    CDroskTreeNode();
    ~CDroskTreeNode();
    /// Copies the node's type and texts.
    CDroskTreeNode(const CDroskTreeNode& other);
    /// Takes the other node's texts; the other node is left empty.
    CDroskTreeNode(CDroskTreeNode&& other) noexcept;
    /// Replaces the type and texts by copies of the other node's.
    CDroskTreeNode& operator=(const CDroskTreeNode& other);
    /// Takes the other node's type and texts.
    CDroskTreeNode& operator=(CDroskTreeNode&& other) noexcept;

    /// DroskNodeCategory or DroskNodeFile (DroskNodeNone for a new node).
    enumDroskNodeType GetNodeType() const;
    /// Sets the kind of node.
    void SetNodeType(enumDroskNodeType type);
    /// The name shown in the tree (never null).
    const char* GetDisplayName() const;
    /// Sets the shown name; null is empty.
    void SetDisplayName(const char* name);
    /// A file's key: its file name in the library folder (never null).
    const char* GetKey() const;
    /// Sets the key; null is empty.
    void SetKey(const char* key);
    /// A file's equipment code, whose characters 2 to 4 are the item symbol
    /// the file chooser filters on (never null).
    const char* GetEquipCode() const;
    /// Sets the equipment code; null is empty.
    void SetEquipCode(const char* code);
    /// The display name, the key and the equipment code at once (null: empty).
    void SetTexts(const char* name, const char* key, const char* code);

private:
    /// The display name, the key and the equipment code one after the other,
    /// each ending in a zero: in the node itself when they fit, as they do for
    /// nearly every node of a library of many thousand files, else on the heap.
    static constexpr unsigned kInline = 43;
    const char* Texts() const { return m_size > kInline ? Heap() : m_inline; }
    /// The heap copy's address, kept at the start of the texts' room (which
    /// the node's alignment keeps aligned, so that leak checkers see it).
    char* Heap() const {
        char* heap = nullptr;
        std::memcpy(&heap, m_inline, sizeof heap);
        return heap;
    }
    void SetHeap(char* heap) { std::memcpy(m_inline, &heap, sizeof heap); }
    void SetText(int which, const char* text);
    /// Puts the three texts in place (any of them may lie in this node).
    void Compose(const char* const texts[3], const std::size_t lengths[3]);
    /// Moves the other node's texts here (this node holds none on the heap).
    void Take(CDroskTreeNode& other) noexcept;

    alignas(char*) char m_inline[kInline];
    unsigned char m_type = DroskNodeNone;
    unsigned m_keyAt = 1;
    unsigned m_equipAt = 2;
    unsigned m_size = 3;
};

/// A tree of nodes addressed by handles (0 = none). Handles stay valid until
/// the node is deleted or the tree is emptied; they are never reused within
/// one tree object.
#define DROSK_TREE_INSERT_FIRST (~0ULL)

/// A library tree as its tree file (MASTER.tbl, VMASTER.tbl) holds it.
class HALVO_COMPONENT_API CDroskTree {
public:
    CDroskTree();
    ~CDroskTree();
    CDroskTree(const CDroskTree&) = delete;
    CDroskTree& operator=(const CDroskTree&) = delete;

    /// Removes every node; handles given out before become invalid.
    void DeleteTree();
    /// 1 when the file was loaded. A file that is missing or not a tree file
    /// leaves the tree empty and is not touched.
    int CreateTree(const char* path);
    /// Writes the root's subtree only, atomically. 0 when it could not be saved
    /// (the old file stays whole): no root, or the file there is one this
    /// cannot read (another kind, a later version), which is never replaced.
    int SaveTree(const char* path);

    /// The root node; 0 for an empty tree.
    unsigned long long GetRoot() const;
    /// GetFirstChild(0) gives the first top-level node (the root, when there is one).
    unsigned long long GetFirstChild(unsigned long long node) const;
    /// The node after this one under the same parent; 0 when last or not a node.
    unsigned long long GetNextSibling(unsigned long long node) const;
    /// The node's parent; 0 at the top level or for no node.
    unsigned long long GetParent(unsigned long long node) const;
    /// A copy of the node's content; an empty node for no node.
    CDroskTreeNode GetNodeItem(unsigned long long node) const;
    /// The node's content where the tree keeps it, without a copy; null for no
    /// node. Valid until a node is added or deleted or the tree is emptied.
    const CDroskTreeNode* FindNodeItem(unsigned long long node) const;
    /// Replaces the node's content; 0 when it is not a node of this tree.
    int SetNodeItem(unsigned long long node, const CDroskTreeNode& value);
    /// Adds a copy as the last child of parent (0: top level, after the root;
    /// in a tree without nodes the first node so added becomes the root).
    /// `after`, when a child of that parent, places the copy right after it;
    /// DROSK_TREE_INSERT_FIRST places it before the parent's first child.
    /// 0 when the parent is not a node of this tree.
    unsigned long long Insert(const CDroskTreeNode& value, unsigned long long parent,
                              unsigned long long after);
    /// Removes the node and its whole subtree.
    int Delete(unsigned long long node);
    /// True when the handle names a node of this tree.
    bool IsValid(unsigned long long node) const;

    /// Several editors (windows, processes) may change one tree file. Each
    /// change is a read-modify-write under the file's lock: LockTree, then
    /// CreateTree again unless IsTreeFileCurrent, change, SaveTree, UnlockTree.
    ///
    /// Takes the tree file's lock (the lock file beside it), held until
    /// UnlockTree or the tree's end; a second call for the same file keeps it.
    /// 0 when it could not be had: the folder is not writable, or another
    /// editor kept it for the whole wait.
    int LockTree(const char* path);
    /// Releases the lock LockTree() took; nothing when none is held.
    void UnlockTree();
    /// 1 when the file at path is the one this tree last loaded (or found
    /// missing) or saved there, unchanged since.
    int IsTreeFileCurrent(const char* path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------- defaults

/// The condition of a default entry: an expression over the parameters,
/// such as `[CpEquipmentClass] == "Centrifugal" && [ShellDiameter] < 600`.
class HALVO_COMPONENT_API CZaCondition {
public:
    /// The condition's text (never null; empty: the catch-all entry).
    const char* GetCondition() const;
    /// Sets the text; null is empty.
    void SetCondition(const char* text);

private:
    std::string m_text;
};

/// One entry of a component's defaults: a file, its condition and a number.
class HALVO_COMPONENT_API CDroskComponentItem {
public:
    /// The entry's file text, as the table stores it (never null).
    const char* GetFile() const;
    /// Sets the file text; null is empty.
    void SetFile(const char* file);
    /// The entry's number (a merged entry's level: 1 system, 2 user, 3 project).
    int GetData() const;
    /// Sets the number.
    void SetData(int data);
    /// The entry's condition; never null.
    const CZaCondition* GetCondition() const;
    /// Sets the condition's text; null is empty.
    void SetCondition(const char* condition);

private:
    std::string m_file;
    CZaCondition m_condition;
    int m_data = 0;
};

/// The `after` of CDroskComponent::InsertItem() that inserts at the front.
#define DROSK_INSERT_FIRST ((CDroskComponentItem*)1)

/// The default entries of one equipment component, in order, and the
/// parameters its conditions are written on.
class HALVO_COMPONENT_API CDroskComponent {
public:
    CDroskComponent();
    ~CDroskComponent();
    /// Copies the name, the entries and the parameters.
    CDroskComponent(const CDroskComponent&);
    /// Replaces name, entries and parameters by copies of the other's.
    CDroskComponent& operator=(const CDroskComponent&);

    /// The component code (never null).
    const char* GetName() const;
    /// Renames the component; null is empty.
    void SetName(const char* name);

    /// The number of entries.
    int GetItemCount() const;
    /// The entry at index (from 0); null outside.
    CDroskComponentItem* GetItem(int index);
    /// The entry at index (from 0); null outside.
    const CDroskComponentItem* GetItem(int index) const;
    /// The entry whose condition is the same text, ignoring case and
    /// surrounding white space; null when none.
    CDroskComponentItem* GetItemByCondition(const char* condition);
    /// As the other GetItemByCondition().
    const CDroskComponentItem* GetItemByCondition(const char* condition) const;
    /// after: null appends, DROSK_INSERT_FIRST inserts at the front, an item
    /// of this component inserts right after it. Null when nothing was inserted.
    CDroskComponentItem* InsertItem(const char* file, const char* condition, CDroskComponentItem* after);
    /// Removes the entry (an entry of another component changes nothing).
    void DeleteItem(CDroskComponentItem* item);
    /// Removes the entry that the selection rule picks for the condition text.
    void DeleteItem(const char* conditionText);
    /// Removes every entry.
    void DeleteAllItems();

    /// The number of parameters.
    int GetParameterCount() const;
    /// The parameter text at index (from 0), `Name` or `Name|units`; null outside.
    const char* GetParameter(int index) const;
    /// Appends a parameter text.
    void AddParameter(const char* parameter);

    /// The first entry, in order, whose non-empty condition holds for the
    /// condition text; failing that the first entry with an empty condition.
    /// status 0 when an entry was selected, 1 when none (the result is then "").
    const char* GetFile(const char* conditionText, int* status);
    /// The condition of the entry GetFile() selects, with the same status.
    const char* GetCondition(const char* conditionText, int* status);

private:
    friend class CDroskDefault;
    int SelectIndex(const char* conditionText) const;

    std::string m_name;
    std::vector<std::unique_ptr<CDroskComponentItem>> m_items;
    std::vector<std::string> m_parameters;
    /// Counted up on every rename while a table holds the component, so
    /// that the table's name index knows when to look again; never copied.
    unsigned long long* m_pRenames = nullptr;
};

/// A default-assignment table (PNIDCROS.tbl, VMCROS.tbl): components by name.
class HALVO_COMPONENT_API CDroskDefault {
public:
    CDroskDefault();
    ~CDroskDefault();
    CDroskDefault(const CDroskDefault&) = delete;
    CDroskDefault& operator=(const CDroskDefault&) = delete;

    /// 1 when the file was read. A missing or broken file opens as empty and is
    /// never overwritten by the open.
    int OpenDefault(const char* path);
    /// A look-up's open: reads only the named component (GetComponent finds
    /// no other), finding its line without parsing the rest of the file; a
    /// file laid out otherwise is read whole. The component is the one a whole
    /// open gives, except in a file broken by hand in another component's
    /// line, which a whole open reads as empty. A null name opens the whole table.
    int OpenDefault(const char* path, const char* componentName);
    /// As OpenDefault, but first takes the table's lock file ("<table>.lck")
    /// and keeps it until SaveDefault or destruction, so that a whole
    /// read-change-save is atomic with respect to other editors (editors in the
    /// same process share the lock). Readers never wait for it.
    int OpenDefaultForEdit(const char* path);
    /// Saves under the lock file, merging whole components: those this object
    /// changed, added or deleted since it opened the file win; those others
    /// saved since then survive. 0 when not saved: the folder is not writable
    /// (never locked then), or the file there cannot be read (another format,
    /// a later version, broken), which is never replaced.
    int SaveDefault(const char* path);

    /// The component of that name, ignoring case; null when none.
    CDroskComponent* GetComponent(const char* name);
    /// Adds an empty component of that name, or gives the existing one.
    CDroskComponent* AddComponent(const char* name);
    /// Removes the component of that name, ignoring case, if there is one.
    void DeleteComponent(const char* name);
    /// The number of components.
    int GetComponentCount() const;
    /// The component at index (from 0), in the table's order; null outside.
    CDroskComponent* GetComponentAt(int index);

    /// What OpenDefault(path, name) and then GetComponent(name) give, null for
    /// none, as a shared copy that never changes. What was read of a table is
    /// kept for the process, within a bound of memory, and used again while
    /// the file's stamp (device, inode, size, modification and status-change
    /// times, checked on every call) stays the same, so that a change by any
    /// process or by hand is seen by the next call. Safe from any thread.
    static std::shared_ptr<const CDroskComponent> LookUpComponent(const char* path, const char* name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------- table files

/// A named table of a table file: rows of text fields.
class HALVO_COMPONENT_API CZaTable {
public:
    CZaTable();
    ~CZaTable();
    /// The table's name (never null).
    const char* GetName() const;
    /// Renames the table; null is empty.
    void SetName(const char* name);
    /// Orders the rows stably by the text of the column, ascending (numbers
    /// numerically); a row without the column sorts as empty text.
    void Sort(int column, int ascending);
    /// The number of rows.
    int GetRowCount() const;
    /// row from 1 to the count, column from 1; null outside the table.
    const char* GetField(int row, int column) const;
    /// Appends a row of the fields.
    void AppendRow(const std::vector<std::string>& fields);

private:
    std::string m_name;
    std::vector<std::vector<std::string>> m_rows;
};

/// A table file (SYMBOLS.tbl and the like): named tables, each a list of
/// rows of text fields (format `halvo-tables`).
class HALVO_COMPONENT_API CZaTableFile {
public:
    CZaTableFile();
    ~CZaTableFile();
    CZaTableFile(const CZaTableFile&) = delete;
    CZaTableFile& operator=(const CZaTableFile&) = delete;

    /// Reads the file, replacing the tables held. 1 when read; 0 for a file
    /// that is missing, empty or no table file (no table is then held). The
    /// flags are accepted for callers' sake: the file is read whole, and a save
    /// always replaces it atomically.
    int Open(const char* path, bool readOnly, bool shared);
    /// The table of that name, ignoring case; null when none.
    CZaTable* GetTable(const char* name);
    /// Adds an empty table of that name, or gives the existing one.
    CZaTable* AddTable(const char* name);
    /// The number of tables.
    int GetTableCount() const;
    /// The table at index (from 0); null outside.
    CZaTable* GetTableAt(int index);
    /// Writes every table to path, replacing the file atomically. 0 when not
    /// saved: the file there cannot be read as a table file (another kind, a
    /// later version, broken by hand), which is never replaced, or the write
    /// failed (the old file stays whole).
    int Save(const char* path);

private:
    std::vector<std::unique_ptr<CZaTable>> m_tables;
};

// ---------------------------------------------------------------- registry utility

/// Install folders by key for the selected product; non-zero when found.
HALVO_COMPONENT_API int ZaRegGetInstallDir(const char* key, char* buffer, int length);
/// Selects the product whose `<Product>.ini` the install-folder functions
/// read, for the process, until ZaRegTerminateProduct(). The flags are not
/// used. 0 for a null or empty name.
HALVO_COMPONENT_API int ZaRegInitializeProduct(const char* productKey, int flags);
/// Goes back to the current product: `$HALVO_PRODUCT`, else `Suite`.
HALVO_COMPONENT_API void ZaRegTerminateProduct();
/// The folder of the optional component (`[InstalledComponents]` `Kolmen=`
/// of the product's settings) into buffer, cut to its capacity length
/// (counting the terminator). Non-zero when found and not empty.
HALVO_COMPONENT_API int ZaRegGetInstalledKolmen(char* buffer, int length);

/// The root of the per-user settings, the only root the numeric settings take.
#define ZA_HKEY_CURRENT_USER 0x80000001u
/// Reads a per-user number from `user.ini`: the key path with `\\` read as
/// `/` is the group, valueName the key. 1 with the number in value; 0 for
/// another root, a null value, a value name holding `/` or `\\`, a missing
/// key or a text that is no number (value unchanged).
HALVO_COMPONENT_API int ZaRegGetProductInfoNumeric(unsigned int root, const char* key, const char* valueName,
                                                   int* value);
/// Writes a per-user number into `user.ini` of the settings folder, as
/// ZaRegGetProductInfoNumeric() reads it. 1 when written.
HALVO_COMPONENT_API int ZaRegSetProductInfoNumeric(unsigned int root, const char* key, const char* valueName,
                                                   int value);

// ---------------------------------------------------------------- project services

/// The project services: the current project and each project's directory,
/// from `projects.ini`.
class HALVO_COMPONENT_API CZaOxaLib {
public:
    /// Texts of at least 260 characters. Non-zero when there is a current project.
    static int GetCurrentProjectScenario(char* project, char* scenario);
    /// The directory of a project (`[Directories]`, the project's name matched
    /// exactly, else ignoring case) into directory, cut to directoryLength
    /// (counting the terminator; 0 or less: 260). The scenario arguments are not
    /// used. Non-zero when found.
    static int GetProjectDir(const char* project, char* directory, int directoryLength, char* scenario,
                             int scenarioLength);
};

// ---------------------------------------------------------------- file utility

/// Copies the file at source over destination (replacing it atomically).
HALVO_COMPONENT_API int dir_copy_file(const char* source, const char* destination);

// ---------------------------------------------------------------- project configuration dialog

/// The base of the suite's objects that may fail to construct.
class HALVO_COMPONENT_API CZaBase {
public:
    virtual ~CZaBase();
    /// Non-zero when the object was constructed usable.
    virtual int IsValid() const;

protected:
    /// Set by a derived constructor that succeeded.
    int m_bValid = 0;
};

class QWidget;

/// Edits a volumetric-model file's text in a small modal editor.
/// The project configuration editor the library window opens on a
/// volumetric-model file (Modify).
class HALVO_COMPONENT_API CZaProjectConfigUI : public CZaBase {
public:
    /// Edits the file key in workFolder (`workFolder\\key`); valid only when
    /// the key is a plain file name and the file exists. The other arguments
    /// are not used.
    CZaProjectConfigUI(unsigned int kind, unsigned int id, const char* key, const char* project,
                       const char* scenario, const char* unit, int flags, const char* workFolder);
    ~CZaProjectConfigUI() override;
    /// Non-zero when the user confirmed and the working copy holds the result.
    int EditWithDlg(QWidget* parent, bool modal);

private:
    std::string m_strPath;
};
