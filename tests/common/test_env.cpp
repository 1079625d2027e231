#include "common/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

void CTestEnv::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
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
