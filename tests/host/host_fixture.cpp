#include "host_fixture.h"

#include <QFile>

#include <utility>

void CHostTest::SetUp() {
    CTestEnv::SetUp();
    m_oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path("data"))));
    const std::pair<const char*, const char*> dirs[] = {{"PIDDrawingsSysDir", "sys/Drawings"},
                                                        {"PIDDrawingsDir", "user/Drawings"},
                                                        {"VolModsSysDir", "sys/VolMods"},
                                                        {"VolModsDir", "user/VolMods"},
                                                        {"ClipboardDir", "clipboard"}};
    for (const auto& d : dirs) {
        MakeFolder(d.second);
        SetSetting("Suite.ini", "InstallDirs", d.first, Path(d.second));
    }
}

void CHostTest::TearDown() {
    qputenv("XDG_DATA_HOME", m_oldData);
    CTestEnv::TearDown();
}
