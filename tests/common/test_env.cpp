/*
 * Gives each test a private folder and points the process environment at it, so settings and home
 * lookups land inside. SetUp saves the old variables before replacing them; TearDown puts them
 * back, along with the working folder if EnterFolder changed it. Apart from WaitUntilSettled,
 * which takes a full path, the file helpers take names relative to the temporary folder and
 * resolve them through Path. A failed ASSERT in a helper returns from that helper only, so the
 * calling test carries on unless it checks for fatal failures.
 */
#include "common/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "platform/file_stamp.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void CTestEnv::SetUp()
{
    // An invalid folder has an empty path, which would turn "settings" into "/settings".
    ASSERT_TRUE(m_dir.isValid());
    // qgetenv gives an empty array for an unset as well as an empty variable; the flag tells the
    // two apart in TearDown.
    m_hadSettings = qEnvironmentVariableIsSet("HALVO_SETTINGS_DIR");
    m_oldSettings = qgetenv("HALVO_SETTINGS_DIR");
    m_hadProduct = qEnvironmentVariableIsSet("HALVO_PRODUCT");
    m_oldProduct = qgetenv("HALVO_PRODUCT");
    MakeFolder("settings");
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(QString::fromStdString(SettingsDir())));
    qunsetenv("HALVO_PRODUCT");
    m_oldHome = qgetenv("HOME");
    m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    MakeFolder("home/.local/share");
    qputenv("HOME", QFile::encodeName(QString::fromStdString(Path("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path("home/.local/share"))));
}

void CTestEnv::TearDown()
{
    // Leaves the temporary folder while it still exists: m_dir removes it when the fixture is
    // destroyed, after TearDown.
    if (!m_oldCurrent.isEmpty())
        QDir::setCurrent(m_oldCurrent);
    if (m_hadSettings)
        qputenv("HALVO_SETTINGS_DIR", m_oldSettings);
    else
        qunsetenv("HALVO_SETTINGS_DIR");
    if (m_hadProduct)
        qputenv("HALVO_PRODUCT", m_oldProduct);
    else
        qunsetenv("HALVO_PRODUCT");
    qputenv("HOME", m_oldHome);
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

std::string CTestEnv::Path(const std::string& relative) const
{
    return (m_dir.path() + QLatin1Char('/') + QString::fromStdString(relative)).toStdString();
}

std::string CTestEnv::WinPath(const std::string& relative) const
{
    std::string p = Path(relative);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

void CTestEnv::EnterFolder(const std::string& relative)
{
    MakeFolder(relative);
    // Only the first call records the folder, so after entering "a" and then "b" the test still
    // ends where it began.
    if (m_oldCurrent.isEmpty())
        m_oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path(relative))));
}

void CTestEnv::MakeFolder(const std::string& relative) const
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(relative))));
}

void CTestEnv::WriteText(const std::string& relative, const QByteArray& bytes) const
{
    const QString p = QString::fromStdString(Path(relative));
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray CTestEnv::ReadText(const std::string& relative) const
{
    QFile f(QString::fromStdString(Path(relative)));
    // A file that cannot be opened reads the same as an empty one; FileExists tells them apart.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool CTestEnv::FileExists(const std::string& relative) const
{
    return QFileInfo::exists(QString::fromStdString(Path(relative)));
}

void CTestEnv::SetSetting(const std::string& file, const std::string& group, const std::string& key,
                          const std::string& value) const
{
    QSettings s(QString::fromStdString(SettingsDir() + "/" + file), QSettings::IniFormat);
    s.beginGroup(QString::fromStdString(group));
    s.setValue(QString::fromStdString(key), QString::fromStdString(value));
    s.endGroup();
    s.sync();
}

void CTestEnv::SetModifiedSecondsAgo(const std::string& relative, long long seconds) const
{
    // The first entry is the access time, left as it is; the second is the modification time in
    // whole seconds: at time 1000, 60 seconds ago gives 940.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(relative).c_str(), times, 0), 0) << relative;
}

long long CTestEnv::EndedPid()
{
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the test process. The parent
    // then reaps the child, since an unreaped one would still hold its pid.
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void CTestEnv::WaitUntilSettled(const std::string& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    CStampedFile file;
    ASSERT_TRUE(file.Stat(path.c_str())) << path;
    // The stamp was taken once above, so only the clock moves here; a later write needs a new
    // call. After five seconds the wait ends without failing the test.
    while (file.GetStamp().IsRacy(CFileStamp::NowNs()) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void CTestEnv::RewriteKeepingSizeAndTime(const std::string& relative, const QByteArray& from,
                                         const QByteArray& to) const
{
    ASSERT_EQ(from.size(), to.size());
    QByteArray bytes = ReadText(relative);
    ASSERT_TRUE(bytes.contains(from)) << relative;
    // Replaces every occurrence; equal lengths keep the file size that OverwriteInPlace insists
    // on.
    bytes.replace(from, to);
    OverwriteInPlace(relative, bytes, true);
}

void CTestEnv::OverwriteInPlace(const std::string& relative, const QByteArray& bytes, bool keepTime) const
{
    const std::string path = Path(relative);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(bytes.size(), before.st_size) << relative;
    QFile f(QString::fromStdString(path));
    // ReadWrite opens without truncating, so the same inode is written over from its start.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
    // Closing flushes the buffered bytes; a flush after utimensat would move the modification time
    // again.
    f.close();
    if (keepTime) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    if (keepTime) {
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}
