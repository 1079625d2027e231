// Opening library files in their editors, the properties dialog and page, and refresh.
#include <halvo/tree.h>

#include "dialogs/rename_dlg.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/editor_wait.h"
#include "tree/tree_change.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>

#include <string>

namespace {

std::string InstallDir(const char* key, int length) {
    std::string buffer(static_cast<std::size_t>(length), '\0');
    ZaRegGetInstallDir(key, buffer.data(), length);
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

QString HtmlEscaped(const char* text) {
    QString escaped;
    for (const QChar c : QString::fromUtf8(text ? text : "")) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

} // namespace

int CHalvoCtrl::DoModify(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!item || !GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    CTreeBusy busy(this);
    const std::string key = node.GetKey();
    const std::string path = GetFilePath(key.c_str());
    const std::string icons = InstallDir("PIDIconsDir", 260);
    const std::string source = InstallDir("SourceDir", 260);
    const std::string help = InstallDir("HelpDir", 260);
    std::string component(260, '\0');
    ZaRegGetInstalledKolmen(component.data(), 260);
    component.resize(std::char_traits<char>::length(component.c_str()));

    const std::string editor = source + "\\zaPIDEditor.exe";
    if (!CFileSystem::Exists(editor.c_str())) {
        ZaMessageBox(this, QStringLiteral("Can not find zaPIDEditor.exe"), QStringLiteral("Error"),
                     QMessageBox::Critical);
        return 0;
    }
    const QString cannotOpen = QStringLiteral("Can not open file \"%1\"").arg(QString::fromStdString(key));
    // A key that is no plain file name would send the editor outside the library.
    if (!CFileSystem::IsSafeKey(key.c_str())) {
        ZaMessageBox(this, cannotOpen, QStringLiteral("Error"), QMessageBox::Critical);
        return 0;
    }

    // Each value is one argument of its own; no shell sees the line.
    QProcess process;
    process.setProgram(CFileSystem::NativePath(editor));
    process.setArguments({CFileSystem::NativePath(path), CFileSystem::NativePath(icons),
                          CFileSystem::NativePath(help), QStringLiteral("0"), QStringLiteral("1"), QString(),
                          CFileSystem::NativePath(component)});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        ZaMessageBox(this, cannotOpen, QStringLiteral("Error"), QMessageBox::Critical);
        return 0;
    }
    CEditorWait::Run(process);
    emit TreeChanged();
    return 1;
}

int CHalvoCtrl::DoModifyVM(QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (!item || !GetNodeItem(item, node) || node.GetNodeType() != DroskNodeFile)
        return 0;
    CTreeBusy busy(this);
    const std::string key = node.GetKey();
    // Without a usable "ClipboardDir" the working copy goes where the
    // properties page goes, never into the root folder.
    std::string folder = InstallDir("ClipboardDir", 512);
    if (folder.empty() || !CFileSystem::IsReadWritable(folder.c_str()))
        folder = CFileSystem::TempFolder();
    const std::string workCopy = folder + "\\" + key;
    const std::string libraryFile = m_strLibraryPath + "\\" + key;
    // Only a plain file name is copied; the dialog refuses any other key itself.
    const bool safeKey = CFileSystem::IsSafeKey(key.c_str());
    // A copy that failed leaves an earlier edit's working copy (an older
    // version, or another library's file of that name), never to be edited
    // and copied back.
    const bool copied = safeKey && dir_copy_file(libraryFile.c_str(), workCopy.c_str());
    CZaProjectConfigUI dialog(1, 24000, key.c_str(), nullptr, nullptr, nullptr, 0, folder.c_str());
    if (!copied || !dialog.IsValid())
        ZaMessageBox(this, QStringLiteral("Could not instantiate the vol. model file"),
                     QApplication::applicationDisplayName(), QMessageBox::NoIcon, QMessageBox::Ok);
    else if (dialog.EditWithDlg(nullptr, true) && dir_copy_file(workCopy.c_str(), libraryFile.c_str()))
        emit TreeChanged();
    return 1;
}

int CHalvoCtrl::DoProperties(QTreeWidgetItem* item) {
    std::string path, description, symbol, type;
    if (!GetProperties(item, path, description, symbol, type))
        return 0;
    CTreeBusy busy(this);
    CPIDRenameDlg dialog(path.c_str(), description.c_str(), symbol.c_str(), type.c_str(), RENAME_VIEW_ONLY,
                         "Properties", this);
    ZaDoModal(&dialog);
    return 1;
}

void CHalvoCtrl::UpdatePropWnd(QTreeWidgetItem* item) {
    // The page is one file for every tree of the process: a tree catching up
    // with another window's change leaves it to the tree that wrote it last.
    static QPointer<CHalvoCtrl> writer;
    if (m_bRestoringView && writer && writer != this)
        return;
    CDroskTreeNode node;
    if (!m_pfnNotify || !item || !GetNodeItem(item, node))
        return;
    const QString page = QStringLiteral("<BODY>\n <B> <FONT SIZE=1 FACE=\"ARIAL\"> %1 </FONT> </B>\n </BODY>")
                             .arg(HtmlEscaped(node.GetDisplayName()));
    // The page is whole on disk before the host is told to read it.
    if (!CFileSystem::WriteFileAtomic(m_strPropertiesFile.c_str(), page.toUtf8()))
        return;
    writer = this;
    m_pfnNotify(static_cast<long long>(reinterpret_cast<std::intptr_t>(m_strPropertiesFile.c_str())), 1);
}

int CHalvoCtrl::DoRefresh(QTreeWidgetItem*) {
    // The tree and the folder are read again; the user stays where they were.
    ReloadKeepingView({});
    return 1;
}
