#include "tree/folder_index.h"

#include "tree/key_index.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Changes within this span of the listing may share the folder's time stamp
// with it (coarse file-system clocks), so such a listing is not relied on.
constexpr std::int64_t kTickNs = 2'000'000'000;

std::int64_t FolderTime(const QString& native) {
    struct stat st;
    if (native.isEmpty() || ::stat(QFile::encodeName(native).constData(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

} // namespace

void CFolderIndex::Reset(const std::string& folder) {
    m_folder = folder;
    m_native.clear();
    m_listed = false;
    m_entries.clear();
    m_names.clear();
    m_folderTime = -1;
    m_trusted = false;
    m_justAdded.clear();
}

bool CFolderIndex::Refresh() {
    m_native = CFileSystem::NativePath(m_folder);
    m_folderTime = FolderTime(m_native);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    m_trusted = m_folderTime >= 0 && now - m_folderTime >= kTickNs;
    m_entries = CFileSystem::ListFolder(m_folder.c_str(), &m_listed);
    m_names.clear();
    m_names.reserve(m_entries.size());
    for (const CFolderEntry& entry : m_entries)
        m_names.insert(CKeyIndex::FoldKey(entry.name.c_str()));
    return m_listed;
}

bool CFolderIndex::Contains(const char* name) const {
    return m_listed && name && m_names.count(CKeyIndex::FoldKey(name)) != 0;
}

bool CFolderIndex::ListingIsCurrent() const {
    return m_listed && m_trusted && FolderTime(m_native) == m_folderTime;
}

bool CFolderIndex::Exists(const char* name) {
    if (!CFileSystem::IsSafeKey(name))
        return false;
    if (!m_justAdded.empty() && m_justAdded == name)
        return true;
    if (m_native.isEmpty())
        m_native = CFileSystem::NativePath(m_folder);
    if (!m_native.isEmpty() && QFileInfo::exists(m_native + QLatin1Char('/') + QString::fromUtf8(name)))
        return true;
    if (!ListingIsCurrent() && !Refresh())
        return CFileSystem::Exists((m_folder + "\\" + name).c_str());
    return Contains(name);
}
