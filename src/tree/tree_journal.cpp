#include "tree/tree_journal.h"

#include "platform/fd_io.h"
#include "platform/file_system.h"
#include "platform/own_folder_change.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The folder of a native path (its own changes there are noted as such).
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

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

// Found beside the tree file as it is on disk, by its exact letters (it is
// only ever made so): a look-up that matched letters would list the folder,
// which every change of the tree has just changed.
QString NativeOf(const std::string& treeFile) {
    if (treeFile.empty())
        return QString();
    const QFileInfo tree(CFileSystem::NativePath(treeFile));
    return tree.dir().filePath(tree.completeBaseName() + QStringLiteral(".jnl"));
}

// One journal file of this process, shared by the operations on its tree
// (two windows of one library may both be at work). Its lines are written
// into a shared mapping of the file: a process that is killed leaves them
// in the file all the same, and a paste of many files makes no call of the
// system per copy. The room past the last line is zeros.
class CJournalFile {
public:
    explicit CJournalFile(QString path) : m_path(std::move(path)) {}
    ~CJournalFile() {
        if (m_fd < 0)
            return;
        if (m_map)
            ::munmap(m_map, m_capacity);
        ::close(m_fd);
        const QByteArray path = CFileSystem::EncodeNative(m_path);
        const COwnFolderChange own(FolderOf(path));
        ::unlink(path.constData());
    }
    CJournalFile(const CJournalFile&) = delete;
    CJournalFile& operator=(const CJournalFile&) = delete;

    void Append(const QByteArray& line) {
        if (m_broken)
            return;
        if (m_fd < 0) {
            // The change this runs in has dealt with a journal left behind:
            // one there now is stale.
            const QByteArray path = CFileSystem::EncodeNative(m_path);
            const COwnFolderChange own(FolderOf(path));
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (m_fd < 0) {
                m_broken = true;
                return;
            }
            Append(QByteArray(kHeader) + '\n');
        }
        const auto size = static_cast<std::size_t>(line.size());
        if (!m_plain && m_used + size > m_capacity && !Grow(m_used + size))
            m_plain = true;
        if (m_plain) {
            // A file system that maps no files shared (some network ones):
            // one write per line.
            if (!WriteAll(m_fd, line.constData(), size))
                m_broken = true;
            return;
        }
        std::memcpy(static_cast<char*>(m_map) + m_used, line.constData(), size);
        m_used += size;
    }

private:
    // More room in the mapping; false when there is none, and the file then
    // ends after its last line, where plain writes go on.
    bool Grow(std::size_t wanted) {
        std::size_t capacity = m_capacity ? m_capacity : 64 * 1024;
        while (capacity < wanted)
            capacity *= 2;
        if (m_map)
            ::munmap(m_map, m_capacity);
        m_map = nullptr;
        m_capacity = 0;
        // The room is taken on the disk first: a store into a page of a full
        // disk would end the process.
        void* map = ::posix_fallocate(m_fd, 0, static_cast<off_t>(capacity)) == 0
                        ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0)
                        : MAP_FAILED;
        if (map == MAP_FAILED) {
            if (::ftruncate(m_fd, static_cast<off_t>(m_used)) != 0 ||
                ::lseek(m_fd, static_cast<off_t>(m_used), SEEK_SET) < 0)
                m_broken = true;
            return false;
        }
        m_map = map;
        m_capacity = capacity;
        return true;
    }

    const QString m_path;
    int m_fd = -1;
    void* m_map = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    bool m_plain = false;
    bool m_broken = false;
};

struct CLiveJournal {
    int users = 0;
    std::unique_ptr<CJournalFile> file;
};

// The journals of operations under way in this process, by their files.
std::map<QString, CLiveJournal>& Live() {
    static std::map<QString, CLiveJournal> live;
    return live;
}

} // namespace

CTreeJournal::CTreeJournal(const std::string& treeFile) : m_path(NativeOf(treeFile)) {
    if (m_path.isEmpty())
        return;
    CLiveJournal& live = Live()[m_path];
    if (live.users++ == 0)
        live.file = std::make_unique<CJournalFile>(m_path);
}

CTreeJournal::~CTreeJournal() {
    if (m_path.isEmpty())
        return;
    const auto live = Live().find(m_path);
    // The last operation on the file ends: it goes.
    if (--live->second.users == 0)
        Live().erase(live);
}

bool CTreeJournal::IsLive(const std::string& treeFile) {
    return Live().count(NativeOf(treeFile)) > 0;
}

void CTreeJournal::Note(CJournalKind kind, const std::string& path, const std::string& from) {
    if (m_path.isEmpty())
        return;
    QByteArray line = QByteArray(Word(kind)) + ' ' + Encoded(path);
    if (kind == CJournalKind::Renamed)
        line += ' ' + Encoded(from);
    Live()[m_path].file->Append(line + '\n');
}

std::vector<CJournalEntry> CTreeJournal::Read(const std::string& treeFile, bool* found) {
    std::vector<CJournalEntry> entries;
    *found = false;
    const QString path = NativeOf(treeFile);
    const QByteArray native = CFileSystem::EncodeNative(path);
    if (path.isEmpty() || ::access(native.constData(), F_OK) != 0)
        return entries;
    bool ok = false;
    QByteArray bytes = CFileSystem::ReadFile(native.constData(), &ok);
    if (!ok)
        return entries;
    *found = true;
    // The room past the last line.
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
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
    if (path.isEmpty())
        return;
    const QByteArray native = CFileSystem::EncodeNative(path);
    const COwnFolderChange own(FolderOf(native));
    ::unlink(native.constData());
}
