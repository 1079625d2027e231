// Changes this process makes to a folder, told apart from everyone else's:
// a folder whose state is still the one this process's own changes left
// holds nothing new from another writer, so it need not be listed again
// for what dead writers left behind. A guard notes the state after its
// change only when the state before it was the one noted, so that another
// writer's change is never taken for this process's.
#pragma once

#include <halvo/export.h>

#include <QByteArray>

class HALVO_COMPONENT_API COwnFolderChange {
public:
    // folder: a native, encoded folder path.
    explicit COwnFolderChange(const QByteArray& folder);
    ~COwnFolderChange();
    COwnFolderChange(const COwnFolderChange&) = delete;
    COwnFolderChange& operator=(const COwnFolderChange&) = delete;

    // Whether the folder is now as this process last left it (or last
    // listed it); false when it was never noted or someone else changed it.
    static bool IsAsLeft(const QByteArray& folder);
    // The folder, about to be listed, is noted as seen now.
    static void NoteListed(const QByteArray& folder);

private:
    QByteArray m_folder;
    bool m_wasAsLeft;
};
