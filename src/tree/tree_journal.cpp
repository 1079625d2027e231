#include "tree/tree_journal.h"

#include "platform/file_system.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>

#include <set>

#include <fcntl.h>
#include <unistd.h>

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
std::multiset<QString>& Live() {
    static std::multiset<QString> live;
    return live;
}

// Found beside the tree file as it is on disk, by its exact letters (it is
// only ever made so): a look-up that matched letters would list the folder,
// which every change of the tree has just changed.
QString NativeOf(const std::string& treeFile) {
    if (treeFile.empty())
        return QString();
    const QFileInfo tree(CFileSystem::NativePath(treeFile));
    return tree.dir().filePath(tree.completeBaseName() + QStringLiteral(".jnl"));
}

} // namespace

CTreeJournal::CTreeJournal(const std::string& treeFile) : m_path(NativeOf(treeFile)) {
    if (!m_path.isEmpty())
        Live().insert(m_path);
}

CTreeJournal::~CTreeJournal() {
    if (m_path.isEmpty())
        return;
    Live().erase(Live().find(m_path));
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // Another window of this process may be writing to it still.
    if (Live().count(m_path) == 0)
        ::unlink(CFileSystem::EncodeNative(m_path).constData());
}

bool CTreeJournal::IsLive(const std::string& treeFile) {
    const QString path = NativeOf(treeFile);
    return !path.isEmpty() && Live().count(path) > 0;
}

void CTreeJournal::Note(CJournalKind kind, const std::string& path, const std::string& from) {
    if (m_path.isEmpty() || m_bBroken)
        return;
    QByteArray line;
    if (m_fd < 0) {
        // The change this runs in has dealt with a journal left behind, so a
        // journal there is stale, unless another window of this process is
        // writing to it: then the two share it, a line each at a time.
        const bool alone = Live().count(m_path) == 1;
        // Every line goes to the end, whoever else writes.
        m_fd = ::open(CFileSystem::EncodeNative(m_path).constData(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0 || (alone && ::ftruncate(m_fd, 0) != 0)) {
            m_bBroken = true;
            return;
        }
        if (alone || ::lseek(m_fd, 0, SEEK_END) == 0)
            line = QByteArray(kHeader) + '\n';
    }
    line += QByteArray(Word(kind)) + ' ' + Encoded(path);
    if (kind == CJournalKind::Renamed)
        line += ' ' + Encoded(from);
    line += '\n';
    // One write per note: a killed process leaves whole lines, at most one
    // partial last line, which is not read.
    if (::write(m_fd, line.constData(), static_cast<size_t>(line.size())) != line.size())
        m_bBroken = true;
}

std::vector<CJournalEntry> CTreeJournal::Read(const std::string& treeFile, bool* found) {
    std::vector<CJournalEntry> entries;
    *found = false;
    const QString path = NativeOf(treeFile);
    const QByteArray native = CFileSystem::EncodeNative(path);
    if (path.isEmpty() || ::access(native.constData(), F_OK) != 0)
        return entries;
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(native.constData(), &ok);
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
    const QString path = NativeOf(treeFile);
    if (!path.isEmpty())
        ::unlink(CFileSystem::EncodeNative(path).constData());
}
