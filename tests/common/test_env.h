// A temporary folder per test, with its own settings folder, so that no test
// reads or writes the home folder or depends on another.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>

class CTestEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Native path of a name inside the temporary folder.
    std::string Path(const std::string& relative) const;
    // The same with backslashes, as the module composes texts.
    std::string WinPath(const std::string& relative) const;
    std::string SettingsDir() const { return Path("settings"); }

    void MakeFolder(const std::string& relative) const;
    void WriteText(const std::string& relative, const QByteArray& bytes) const;
    QByteArray ReadText(const std::string& relative) const;
    bool FileExists(const std::string& relative) const;

    // Waits until the file is older than a tick of its file system's clock:
    // what is read of it from then on is kept by the look-up cache.
    static void WaitUntilSettled(const std::string& path);
    // Rewrites the file in place with one text replaced by another of the
    // same length, then puts its old modification time back: only the
    // status-change time tells the new contents from the old.
    void RewriteKeepingSizeAndTime(const std::string& relative, const QByteArray& from,
                                   const QByteArray& to) const;
    // Writes bytes over the file in place, as long as it was, as a program
    // that ignores the lock does; keepTime puts its modification time back.
    void OverwriteInPlace(const std::string& relative, const QByteArray& bytes, bool keepTime) const;

    // Sets the modification time of the file or folder to seconds before
    // now, as a change made that long ago left it.
    void SetModifiedSecondsAgo(const std::string& relative, long long seconds) const;
    // The pid of a process of this machine that has ended.
    static long long EndedPid();

    // Makes the folder the current one, until the test ends.
    void EnterFolder(const std::string& relative);

    // Writes "key=value" lines into a group of an INI file of the settings folder.
    void SetSetting(const std::string& file, const std::string& group, const std::string& key,
                    const std::string& value) const;

    QTemporaryDir m_dir;

private:
    QByteArray m_oldSettings;
    bool m_hadSettings = false;
    QByteArray m_oldProduct;
    bool m_hadProduct = false;
    // The home and data folders (where the trash is) lie in the test's folder.
    QByteArray m_oldHome;
    QByteArray m_oldDataHome;
    bool m_hadDataHome = false;
    QString m_oldCurrent;
};
