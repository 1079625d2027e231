// What kind of files a library holds: P&ID drawings (kind 0, "xml") or
// volumetric models (any other kind, "nbs"). A paste or drop brings only
// files of the target library's kind.
#pragma once

#include <string>

class CHalvoCtrl;
class QTreeWidgetItem;

const char* LibraryExtension(int libraryKind);

// Two library folders that are one folder (texts as the module composes them).
bool IsSameLibraryFolder(const std::string& a, const std::string& b);

// Whether target may take the item of source with its subtree: from its own
// folder anything (the files are there already), from another folder only
// files with the target library's extension.
bool AcceptsFilesOf(const CHalvoCtrl& target, const CHalvoCtrl& source, QTreeWidgetItem* item);
