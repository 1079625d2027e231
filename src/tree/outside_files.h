// Files dragged from outside the module (a file manager's text/uri-list),
// free of any window: which of them a library can take. As a paste, a drop
// brings only files of the library's kind, and only plain files whose
// names can be keys; anything else refuses the whole drop.
#pragma once

#include <QStringList>

class QMimeData;

struct COutsideFiles {
    QStringList files;   // native paths, in the order dragged
    QStringList refused; // the names of what may not come
    bool IsAcceptable() const { return !files.isEmpty() && refused.isEmpty(); }
};

// Data from outside: it lists files and is none of the trees' own drags.
bool IsOutsideDrop(const QMimeData* data);
COutsideFiles ReadOutsideFiles(const QMimeData* data, int libraryKind);
// The status-line note on a refused drop.
QString RefusedDropText(const COutsideFiles& files, int libraryKind);
