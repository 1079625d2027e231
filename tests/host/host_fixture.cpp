/*
 * Points a host test at folders of its own: SetUp moves the data folder by environment variable,
 * then makes the library and clipboard folders and registers each in Suite.ini, and TearDown puts
 * the variable back. A recursive search finds a tree item by its exact text.
 */
#include "host_fixture.h"

#include <QFile>
#include <QTreeWidgetItem>

#include <utility>

void CHostTest::SetUp() {
    CTestEnv::SetUp();
    // Read before it is overwritten, since TearDown restores from this copy.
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

QTreeWidgetItem* FindItemByText(QTreeWidgetItem* item, const QString& text) {
    if (!item)
        return nullptr;
    if (item->text(0) == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindItemByText(item->child(i), text))
            return found;
    return nullptr;
}
