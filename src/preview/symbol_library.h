// Symbol libraries: folders of SVG files named by symbol registration
// number (PP003A.svg, or PP003A_Origo.svg whose drawing marks the origin),
// searched in order. A folder's names are listed once per change of its
// stamp (its own and its subfolders'), an SVG is read when first asked for
// and kept. Used from any thread.
#pragma once

#include "preview/symbol_svg.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CSymbolLibrary {
public:
    // The symbol of a registration number (any case) from the first folder
    // that has it, or null. Folders are listed anew where their stamp has
    // changed since the last call.
    std::shared_ptr<const CSymbolSvg> Find(const QStringList& folders, const QString& number);
    // What makes a set of folders look different: their paths and stamps
    // (of the subfolders listed before, without listing them again).
    QString Stamp(const QStringList& folders);
    void Clear();

    // The library of the process.
    static CSymbolLibrary& Shared();
    // The folders of the PIDSymbolsDir install setting, separated by ';'.
    // Reads the settings: the interface thread only.
    static QStringList SettingFolders();

private:
    struct CFile {
        int m_folder = 0;  // in m_searched
        QByteArray m_name; // as the file system has it
        bool m_origo = false;
    };
    struct CFolder {
        QStringList m_searched; // the folder and its subfolders
        QString m_stamp;
        QHash<QByteArray, CFile> m_files;                            // by upper-case number
        QHash<QByteArray, std::shared_ptr<const CSymbolSvg>> m_read; // by number; null: unreadable
    };
    CFolder& Folder(const QString& path);
    // The stamps of the folders; racy is set when one changed so lately
    // that its stamp cannot be trusted.
    static QString FolderStamp(const QStringList& folders, bool* racy = nullptr);

    QMutex m_mutex;
    QHash<QString, CFolder> m_folders;
};
