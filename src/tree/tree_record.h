// Records what one edit of the library trees changes, so that it becomes
// one step of the undo stack of the control the edit was made in. The
// outermost record gathers the changes of every control the edit touches (a
// move takes its items out of the source too); records opened inside it
// join it. Nothing is recorded for a control without an undo stack, while
// a step is being undone or redone, or while a tree loads.
#pragma once

#include <QString>

#include <string>

class CDroskTreeNode;
class CHalvoCtrl;
struct CTrashedFile;
class QTreeWidgetItem;

class CTreeRecord {
public:
    explicit CTreeRecord(CHalvoCtrl* control);
    // The outermost record puts its step on the stack when it was committed.
    ~CTreeRecord();
    CTreeRecord(const CTreeRecord&) = delete;
    CTreeRecord& operator=(const CTreeRecord&) = delete;

    // The edit was made; text names it ("Remove 'Pumps'"). Only the
    // outermost record's commit counts.
    void Commit(const QString& text);

    // True while changes are recorded: the hooks below are worth calling.
    static bool IsRecording();

    // Hooks of the control, called as it changes.
    static void Inserted(CHalvoCtrl* control, QTreeWidgetItem* item, int index);
    static void Removing(CHalvoCtrl* control, QTreeWidgetItem* item);
    static void Changing(CHalvoCtrl* control, QTreeWidgetItem* item, const CDroskTreeNode& after);
    static void FileCreated(CHalvoCtrl* control, const std::string& path);
    static void FileTrashed(CHalvoCtrl* control, const std::string& path, const CTrashedFile& trashed);
    static void FileErased(CHalvoCtrl* control, const std::string& path);
    static void FileRenamed(CHalvoCtrl* control, const std::string& from, const std::string& to);
    // The control's items were made anew from its tree file: what was
    // recorded of them is void (the files' changes stay).
    static void Rebuilt(CHalvoCtrl* control);

    // Records nothing while it lives (a step being undone or redone).
    class CPause {
    public:
        CPause();
        ~CPause();
        CPause(const CPause&) = delete;
        CPause& operator=(const CPause&) = delete;
    };

private:
    bool m_outer = false;
};
