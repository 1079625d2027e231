/*
 * Gives the fuzz targets their surroundings: a scratch folder for the process, a Qt application
 * whose dialogs answer themselves, byte-exact file access, and a reader that cuts the fuzzed input
 * into texts. The scratch folder is made on first use and shared by later calls; setting up the
 * widgets also places the settings inside it. A broken expectation ends in an abort, which the
 * fuzzer records as a crash.
 */
#include "fuzz_support.h"

#include "platform/modal_seam.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvo_fuzz {

namespace {

// Removes a folder with everything in it by the bytes of the names (Qt
// cannot name every name a fuzzed key makes).
void RemoveTree(const std::string& path) {
    // A path that is missing or is no folder skips the loop, and the failing rmdir is ignored.
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const struct dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat st;
            // lstat does not follow links: a link to a folder is unlinked itself, and what it
            // points to stays.
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                RemoveTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

// Refuses each request at once, so that no run waits for a user. Only message boxes are counted.
class CTurnDown : public CModalHandler {
public:
    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) override {
        ++m_boxes;
        // Yes, No and Cancel together give No; Ok and Cancel give Cancel; Ok alone gives Ok.
        if (request.buttons & QMessageBox::No)
            return QMessageBox::No;
        return request.buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    int RunDialog(QDialog*) override { return QDialog::Rejected; }
    bool BrowseFile(CFileBrowseRequest&) override { return false; }
    QAction* PopupMenu(QMenu*, const QPoint&) override { return nullptr; }
    int m_boxes = 0;
};

CTurnDown* g_answerer = nullptr;

// Scratch folders of runs that ended without removing theirs (a crash, a
// kill): the process named in the folder's name is gone.
void RemoveStaleScratch(const std::string& root) {
    const QDir dir(QString::fromStdString(root));
    for (const QString& name : dir.entryList({QStringLiteral("halvo-fuzz-*")}, QDir::Dirs)) {
        // "halvo-fuzz-1234-Ab12Cd" splits into four parts, with the process number at index 2.
        const QStringList parts = name.split(QLatin1Char('-'));
        bool number = false;
        const long pid = parts.size() >= 4 ? parts[2].toLong(&number) : 0;
        // Signal 0 only asks whether the process exists. Any error but ESRCH, such as a live
        // process of another user, keeps the folder.
        if (number && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            RemoveTree(dir.filePath(name).toStdString());
    }
}

struct CScratch {
    std::string path;
    CScratch() {
        const char* base = std::getenv("TMPDIR");
        std::string root =
            base && *base ? base : (QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp");
        RemoveStaleScratch(root);
        std::string pattern = root + "/halvo-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern then holds the real path.
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~CScratch() { RemoveTree(path); }
};

} // namespace

// The static is built by the first call and removes its folder at a normal exit; after an abort
// the folder waits for RemoveStaleScratch.
const std::string& ScratchFolder() {
    static CScratch scratch;
    return scratch.path;
}

void InitWidgets() {
    // Never destroyed: the run ends with the process, after other statics.
    static QApplication* app = nullptr;
    if (app)
        return;
    // Set before the application is built, since Qt picks its platform in the constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HALVO_SETTINGS_DIR", QByteArray::fromStdString(ScratchFolder() + "/settings"));
    static int argc = 1;
    static char name[] = "halvo-fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    g_answerer = new CTurnDown;
    ZaSetModalHandler(g_answerer);
}

// Zero as long as InitWidgets has not run.
int MessageBoxCount() {
    return g_answerer ? g_answerer->m_boxes : 0;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot write a scratch file", path);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
    // bytes leave an empty file.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        Check(n > 0, "cannot write a scratch file", path);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// An empty result means an empty file or a failed open; only ok, which may be null, tells which.
QByteArray ReadBytes(const std::string& path, bool* ok) {
    QFile file(QString::fromStdString(path));
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

void ResetFolder(const std::string& folder) {
    RemoveTree(folder);
    Check(QDir().mkpath(QString::fromStdString(folder)), "cannot make a scratch folder", folder);
}

void Check(bool ok, const char* what, const std::string& detail) {
    if (ok)
        return;
    std::fprintf(stderr, "\n*** %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

std::string CInput::Text(size_t maxLength) {
    // The remainder makes maxLength itself possible: for 30, a byte of 65 gives 65 % 31 = 3. The
    // inner min keeps the subtraction from wrapping.
    const size_t length = std::min<size_t>(Byte() % (maxLength + 1), m_size - std::min(m_at, m_size));
    std::string text(reinterpret_cast<const char*>(m_data + m_at), length);
    m_at += length;
    return text;
}

// The bytes behind a NUL are consumed too: "ab\0cd" returns "ab", and the next read starts after
// the "d".
std::string CInput::CText(size_t maxLength) {
    std::string text = Text(maxLength);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Moves to the end of the input, so a second call returns an empty text.
std::string CInput::Rest() {
    if (m_at >= m_size)
        return std::string();
    std::string text(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at);
    m_at = m_size;
    return text;
}

} // namespace halvo_fuzz
