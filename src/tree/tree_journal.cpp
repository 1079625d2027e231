#include "tree/tree_journal.h"

#include "locations/path_helpers.h"
#include "platform/file_system.h"

#include <QByteArrayList>

#include <set>

namespace {

constexpr char kHeader[] = "halvo-journal 1";

const char* Word(CJournalKind kind) {
    switch (kind) {
    case CJournalKind::Made:
        return "made";
    case CJournalKind::Coming:
        return "coming";
    case CJournalKind::Leaving:
        return "leaving";
    case CJournalKind::Renamed:
        return "renamed";
    }
    return "";
}

// Names may hold any byte, a line feed too.
QByteArray Encoded(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding();
}

std::string Decoded(const QByteArray& text) {
    return QByteArray::fromPercentEncoding(text).toStdString();
}

// The journals this process is writing, by their files.
std::multiset<std::string>& Live() {
    static std::multiset<std::string> live;
    return live;
}

} // namespace

CTreeJournal::CTreeJournal(std::string treeFile) : m_treeFile(std::move(treeFile)) {
    if (!m_treeFile.empty())
        Live().insert(PathOf(m_treeFile));
}

CTreeJournal::~CTreeJournal() {
    if (m_treeFile.empty())
        return;
    const std::string path = PathOf(m_treeFile);
    Live().erase(Live().find(path));
    if (!m_file.isOpen())
        return;
    m_file.close();
    // Another window of this process may be writing to it still.
    if (Live().count(path) == 0)
        m_file.remove();
}

bool CTreeJournal::IsLive(const std::string& treeFile) {
    return !treeFile.empty() && Live().count(PathOf(treeFile)) > 0;
}

std::string CTreeJournal::PathOf(const std::string& treeFile) {
    const std::string folder = GetFolderFromPath(treeFile.c_str());
    const std::string title = GetFileTitleFromPath(treeFile.c_str());
    return folder.empty() ? title + ".jnl" : folder + "\\" + title + ".jnl";
}

void CTreeJournal::Note(CJournalKind kind, const std::string& path, const std::string& from) {
    if (m_treeFile.empty() || m_bBroken)
        return;
    QByteArray line;
    if (!m_file.isOpen()) {
        // The change this runs in has dealt with a journal left behind, so a
        // journal there is stale, unless another window of this process is
        // writing to it: then the two share it, a line each at a time.
        const std::string path = PathOf(m_treeFile);
        const bool alone = Live().count(path) == 1;
        m_file.setFileName(CFileSystem::NativePath(path));
        // Every line goes to the end, whoever else writes.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) ||
            (alone && !m_file.resize(0))) {
            m_bBroken = true;
            return;
        }
        if (alone || m_file.size() == 0)
            line = QByteArray(kHeader) + '\n';
    }
    line += QByteArray(Word(kind)) + ' ' + Encoded(path);
    if (kind == CJournalKind::Renamed)
        line += ' ' + Encoded(from);
    line += '\n';
    // One write per note: a killed process leaves whole lines, at most one
    // partial last line, which is not read.
    if (m_file.write(line) != line.size())
        m_bBroken = true;
}

std::vector<CJournalEntry> CTreeJournal::Read(const std::string& treeFile, bool* found) {
    std::vector<CJournalEntry> entries;
    *found = false;
    if (treeFile.empty())
        return entries;
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(PathOf(treeFile).c_str(), &ok);
    if (!ok)
        return entries;
    *found = true;
    const QByteArrayList lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front() != kHeader)
        return entries;
    // The last piece follows the last line feed: a line cut short, or nothing.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArrayList words = lines[i].split(' ');
        CJournalEntry entry;
        bool known = false;
        for (CJournalKind kind :
             {CJournalKind::Made, CJournalKind::Coming, CJournalKind::Leaving, CJournalKind::Renamed}) {
            if (words.front() == Word(kind)) {
                entry.kind = kind;
                known = true;
            }
        }
        const qsizetype wanted = entry.kind == CJournalKind::Renamed ? 3 : 2;
        if (!known || words.size() != wanted)
            continue;
        entry.path = Decoded(words[1]);
        if (wanted == 3)
            entry.from = Decoded(words[2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void CTreeJournal::Remove(const std::string& treeFile) {
    if (!treeFile.empty())
        QFile::remove(CFileSystem::NativePath(PathOf(treeFile)));
}
