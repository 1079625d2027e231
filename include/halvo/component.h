// The P&ID library component: library trees, default-assignment tables and
// table files, plus the registry utility, project services and file utility
// that the module calls. Exported from libhalvo-component.
#pragma once

#include <halvo/export.h>
#include <halvo/strlist.h>

#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- trees

enum enumDroskNodeType { DroskNodeNone = 0, DroskNodeCategory = 1, DroskNodeFile = 2 };

class HALVO_COMPONENT_API CDroskTreeNode {
public:
    CDroskTreeNode();
    ~CDroskTreeNode();
    CDroskTreeNode(const CDroskTreeNode& other);
    CDroskTreeNode(CDroskTreeNode&& other) noexcept;
    CDroskTreeNode& operator=(const CDroskTreeNode& other);
    CDroskTreeNode& operator=(CDroskTreeNode&& other) noexcept;

    enumDroskNodeType GetNodeType() const;
    void SetNodeType(enumDroskNodeType type);
    const char* GetDisplayName() const;
    void SetDisplayName(const char* name);
    const char* GetKey() const;
    void SetKey(const char* key);
    const char* GetEquipCode() const;
    void SetEquipCode(const char* code);
    // The display name, the key and the equipment code at once (null: empty).
    void SetTexts(const char* name, const char* key, const char* code);

private:
    // The display name, the key and the equipment code one after the other,
    // each ending in a zero: in the node itself when they fit, as they do for
    // nearly every node of a library of many thousand files, else on the heap.
    static constexpr unsigned kInline = 40;
    const char* Texts() const { return m_size > kInline ? m_heap : m_inline; }
    void SetText(int which, const char* text);
    // Puts the three texts in place (any of them may lie in this node).
    void Compose(const char* const texts[3], const std::size_t lengths[3]);
    // Moves the other node's texts here (this node holds none on the heap).
    void Take(CDroskTreeNode& other) noexcept;

    enumDroskNodeType m_type = DroskNodeNone;
    unsigned m_keyAt = 1;
    unsigned m_equipAt = 2;
    unsigned m_size = 3;
    union {
        char m_inline[kInline];
        char* m_heap;
    };
};

// A tree of nodes addressed by handles (0 = none). Handles stay valid until
// the node is deleted or the tree is emptied; they are never reused within
// one tree object.
#define DROSK_TREE_INSERT_FIRST (~0ULL)

class HALVO_COMPONENT_API CDroskTree {
public:
    CDroskTree();
    ~CDroskTree();
    CDroskTree(const CDroskTree&) = delete;
    CDroskTree& operator=(const CDroskTree&) = delete;

    void DeleteTree();
    // 1 when the file was loaded. A file that is missing or not a tree file
    // leaves the tree empty and is not touched.
    int CreateTree(const char* path);
    // Writes the root's subtree only, atomically. 0 when it could not be saved
    // (the old file stays whole): no root, or the file there is one this
    // cannot read (another kind, a later version), which is never replaced.
    int SaveTree(const char* path);

    unsigned long long GetRoot() const;
    // GetFirstChild(0) gives the first top-level node (the root, when there is one).
    unsigned long long GetFirstChild(unsigned long long node) const;
    unsigned long long GetNextSibling(unsigned long long node) const;
    unsigned long long GetParent(unsigned long long node) const;
    CDroskTreeNode GetNodeItem(unsigned long long node) const;
    // The node's content where the tree keeps it, without a copy; null for no
    // node. Valid until a node is added or deleted or the tree is emptied.
    const CDroskTreeNode* FindNodeItem(unsigned long long node) const;
    int SetNodeItem(unsigned long long node, const CDroskTreeNode& value);
    // Adds a copy as the last child of parent (0: top level, after the root;
    // in a tree without nodes the first node so added becomes the root).
    // `after`, when a child of that parent, places the copy right after it;
    // DROSK_TREE_INSERT_FIRST places it before the parent's first child.
    // 0 when the parent is not a node of this tree.
    unsigned long long Insert(const CDroskTreeNode& value, unsigned long long parent,
                              unsigned long long after);
    // Removes the node and its whole subtree.
    int Delete(unsigned long long node);
    bool IsValid(unsigned long long node) const;

    // Several editors (windows, processes) may change one tree file. Each
    // change is a read-modify-write under the file's lock: LockTree, then
    // CreateTree again unless IsTreeFileCurrent, change, SaveTree, UnlockTree.
    //
    // Takes the tree file's lock (the lock file beside it), held until
    // UnlockTree or the tree's end; a second call for the same file keeps it.
    // 0 when it could not be had: the folder is not writable, or another
    // editor kept it for the whole wait.
    int LockTree(const char* path);
    void UnlockTree();
    // 1 when the file at path is the one this tree last loaded (or found
    // missing) or saved there, unchanged since.
    int IsTreeFileCurrent(const char* path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------- defaults

class HALVO_COMPONENT_API CZaCondition {
public:
    const char* GetCondition() const;
    void SetCondition(const char* text);

private:
    std::string m_text;
};

class HALVO_COMPONENT_API CDroskComponentItem {
public:
    const char* GetFile() const;
    void SetFile(const char* file);
    int GetData() const;
    void SetData(int data);
    const CZaCondition* GetCondition() const;
    void SetCondition(const char* condition);

private:
    std::string m_file;
    CZaCondition m_condition;
    int m_data = 0;
};

#define DROSK_INSERT_FIRST ((CDroskComponentItem*)1)

class HALVO_COMPONENT_API CDroskComponent {
public:
    CDroskComponent();
    ~CDroskComponent();
    CDroskComponent(const CDroskComponent&);
    CDroskComponent& operator=(const CDroskComponent&);

    const char* GetName() const;
    void SetName(const char* name);

    int GetItemCount() const;
    CDroskComponentItem* GetItem(int index);
    const CDroskComponentItem* GetItem(int index) const;
    // The entry whose condition is the same text, ignoring case and
    // surrounding white space; null when none.
    CDroskComponentItem* GetItemByCondition(const char* condition);
    const CDroskComponentItem* GetItemByCondition(const char* condition) const;
    // after: null appends, DROSK_INSERT_FIRST inserts at the front, an item
    // of this component inserts right after it. Null when nothing was inserted.
    CDroskComponentItem* InsertItem(const char* file, const char* condition, CDroskComponentItem* after);
    void DeleteItem(CDroskComponentItem* item);
    // Removes the entry that the selection rule picks for the condition text.
    void DeleteItem(const char* conditionText);
    void DeleteAllItems();

    int GetParameterCount() const;
    const char* GetParameter(int index) const;
    void AddParameter(const char* parameter);

    // The first entry, in order, whose non-empty condition holds for the
    // condition text; failing that the first entry with an empty condition.
    // status 0 when an entry was selected, 1 when none (the result is then "").
    const char* GetFile(const char* conditionText, int* status);
    const char* GetCondition(const char* conditionText, int* status);

private:
    friend class CDroskDefault;
    int SelectIndex(const char* conditionText) const;

    std::string m_name;
    std::vector<std::unique_ptr<CDroskComponentItem>> m_items;
    std::vector<std::string> m_parameters;
    // Counted up on every rename while a table holds the component, so
    // that the table's name index knows when to look again; never copied.
    unsigned long long* m_pRenames = nullptr;
};

class HALVO_COMPONENT_API CDroskDefault {
public:
    CDroskDefault();
    ~CDroskDefault();
    CDroskDefault(const CDroskDefault&) = delete;
    CDroskDefault& operator=(const CDroskDefault&) = delete;

    // 1 when the file was read. A missing or broken file opens as empty and is
    // never overwritten by the open.
    int OpenDefault(const char* path);
    // A look-up's open: reads only the named component (GetComponent finds
    // no other), finding its line without parsing the rest of the file; a
    // file laid out otherwise is read whole. The component is the one a whole
    // open gives, except in a file broken by hand in another component's
    // line, which a whole open reads as empty. A null name opens the whole table.
    int OpenDefault(const char* path, const char* componentName);
    // As OpenDefault, but first takes the table's lock file ("<table>.lck")
    // and keeps it until SaveDefault or destruction, so that a whole
    // read-change-save is atomic with respect to other editors (editors in the
    // same process share the lock). Readers never wait for it.
    int OpenDefaultForEdit(const char* path);
    // Saves under the lock file, merging whole components: those this object
    // changed, added or deleted since it opened the file win; those others
    // saved since then survive. 0 when not saved: the folder is not writable
    // (never locked then), or the file there cannot be read (another format,
    // a later version, broken), which is never replaced.
    int SaveDefault(const char* path);

    CDroskComponent* GetComponent(const char* name);
    CDroskComponent* AddComponent(const char* name);
    void DeleteComponent(const char* name);
    int GetComponentCount() const;
    CDroskComponent* GetComponentAt(int index);

    // What OpenDefault(path, name) and then GetComponent(name) give, null for
    // none, as a shared copy that never changes. What was read of a table is
    // kept for the process, within a bound of memory, and used again while
    // the file's stamp (device, inode, size, modification and status-change
    // times, checked on every call) stays the same, so that a change by any
    // process or by hand is seen by the next call. Safe from any thread.
    static std::shared_ptr<const CDroskComponent> LookUpComponent(const char* path, const char* name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------- table files

class HALVO_COMPONENT_API CZaTable {
public:
    CZaTable();
    ~CZaTable();
    const char* GetName() const;
    void SetName(const char* name);
    // Orders the rows stably by the text of the column, ascending (numbers
    // numerically); a row without the column sorts as empty text.
    void Sort(int column, int ascending);
    int GetRowCount() const;
    // row from 1 to the count, column from 1; null outside the table.
    const char* GetField(int row, int column) const;
    void AppendRow(const std::vector<std::string>& fields);

private:
    std::string m_name;
    std::vector<std::vector<std::string>> m_rows;
};

class HALVO_COMPONENT_API CZaTableFile {
public:
    CZaTableFile();
    ~CZaTableFile();
    CZaTableFile(const CZaTableFile&) = delete;
    CZaTableFile& operator=(const CZaTableFile&) = delete;

    int Open(const char* path, bool readOnly, bool shared);
    CZaTable* GetTable(const char* name);
    CZaTable* AddTable(const char* name);
    int GetTableCount() const;
    CZaTable* GetTableAt(int index);
    int Save(const char* path);

private:
    std::vector<std::unique_ptr<CZaTable>> m_tables;
};

// ---------------------------------------------------------------- registry utility

// Install folders by key for the selected product; non-zero when found.
HALVO_COMPONENT_API int ZaRegGetInstallDir(const char* key, char* buffer, int length);
HALVO_COMPONENT_API int ZaRegInitializeProduct(const char* productKey, int flags);
HALVO_COMPONENT_API void ZaRegTerminateProduct();
HALVO_COMPONENT_API int ZaRegGetInstalledKolmen(char* buffer, int length);

#define ZA_HKEY_CURRENT_USER 0x80000001u
HALVO_COMPONENT_API int ZaRegGetProductInfoNumeric(unsigned int root, const char* key, const char* valueName,
                                                   int* value);
HALVO_COMPONENT_API int ZaRegSetProductInfoNumeric(unsigned int root, const char* key, const char* valueName,
                                                   int value);

// ---------------------------------------------------------------- project services

class HALVO_COMPONENT_API CZaOxaLib {
public:
    // Texts of at least 260 characters. Non-zero when there is a current project.
    static int GetCurrentProjectScenario(char* project, char* scenario);
    static int GetProjectDir(const char* project, char* directory, int directoryLength, char* scenario,
                             int scenarioLength);
};

// ---------------------------------------------------------------- file utility

// Copies the file at source over destination (replacing it atomically).
HALVO_COMPONENT_API int dir_copy_file(const char* source, const char* destination);

// ---------------------------------------------------------------- project configuration dialog

class HALVO_COMPONENT_API CZaBase {
public:
    virtual ~CZaBase();
    virtual int IsValid() const;

protected:
    int m_bValid = 0;
};

class QWidget;

// Edits a volumetric-model file's text in a small modal editor.
class HALVO_COMPONENT_API CZaProjectConfigUI : public CZaBase {
public:
    CZaProjectConfigUI(unsigned int kind, unsigned int id, const char* key, const char* project,
                       const char* scenario, const char* unit, int flags, const char* workFolder);
    ~CZaProjectConfigUI() override;
    // Non-zero when the user confirmed and the working copy holds the result.
    int EditWithDlg(QWidget* parent, bool modal);

private:
    std::string m_strPath;
};
