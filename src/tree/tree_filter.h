// The filter of a library tree: the items that hold the words typed stay,
// with the categories above them opened, and every other item is hidden.
// The items are read once into a flat list with their searchable fields
// folded; a keystroke then walks the list and turns only the hidden state
// of the items whose parent shows and whose state changes, so that a large
// library hides a category without a match in one step.
#pragma once

#include "tree/item_search.h"

#include <QByteArray>
#include <QMetaObject>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class CHalvoCtrl;
class QTreeWidgetItem;

class CTreeFilter {
public:
    explicit CTreeFilter(CHalvoCtrl* tree);
    ~CTreeFilter();
    CTreeFilter(const CTreeFilter&) = delete;
    CTreeFilter& operator=(const CTreeFilter&) = delete;

    // Filters by the text at once (an empty or blank text shows everything
    // and gives the view back the expanded categories, current item and
    // scroll position it had before the filter began). The number of file
    // items that show.
    int SetText(const std::string& text);
    const std::string& GetText() const { return m_search.GetText(); }
    bool IsActive() const { return !m_search.IsEmpty(); }
    // Filters again by the text in force, as after a change of the tree.
    int Reapply();
    // Reads the items and folds their fields ahead of the first keystroke,
    // for about the time given; true once done (a keystroke finishes it).
    bool PrepareSome(int milliseconds);

private:
    struct CEntry {
        QTreeWidgetItem* item;
        int32_t parent; // index of the parent's entry, -1 at the top level
        uint32_t hayAt; // the folded fields in m_haystacks
        uint32_t hayLength;
        bool file;
        bool alwaysShown; // the library's root
        bool hidden;      // the state the view has
        bool shown;       // the state this keystroke wants
        bool holdsMatch;
        bool opened; // expanded by the filter, to be closed again
    };
    // The list is read in slices: started afresh, continued until a time.
    void StartBuild();
    bool BuildSome(std::chrono::steady_clock::time_point until);
    void Build();
    int Apply();
    void ShowAll();

    CHalvoCtrl* m_tree;
    CItemSearch m_search;
    std::vector<CEntry> m_entries;
    std::string m_haystacks;
    bool m_built = false;
    struct CBuild {
        bool running = false;
        bool anyHidden = false;
        std::unordered_set<const QTreeWidgetItem*> opened;
        std::vector<std::pair<QTreeWidgetItem*, int32_t>> pending;
        std::vector<CEntry> entries;
        std::string haystacks;
    } m_next;
    // The view as it was when the filter began.
    QByteArray m_before;
    std::vector<QMetaObject::Connection> m_connections;
};
