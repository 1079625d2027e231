// Edits of a default-assignment table that tell how they ended, for the
// command line and the module's own callers; the exported editing functions
// are built on them and keep their results.
#pragma once

class CStrList;

enum class EDefaultEdit {
    Done,     // the table holds the change
    NoEntry,  // nothing to change: no merged entry applies, or the table has no such entry
    NotSaved, // the change could not be saved (a read-only or full folder, a refused lock, an unreadable
              // file)
};

// Makes file (its name only) the project default for the condition that the
// values select. NoEntry also for a null component or file, or a file text
// that names no file.
EDefaultEdit SetDefaultEntry(const char* projectDefaultFile, const char* userDefaultFile,
                             const char* systemDefaultFile, const char* component, CStrList& names,
                             CStrList& values, const char* file);
// Removes the entry of the component that the values select.
EDefaultEdit RemoveDefaultEntry(const char* defaultFile, const char* component, CStrList& names,
                                CStrList& values);
// Removes the entries of the component that name the file (ignoring case and
// surrounding white space), every entry for a null file.
EDefaultEdit RemoveDefaultEntriesByFile(const char* defaultFile, const char* component, const char* file);
