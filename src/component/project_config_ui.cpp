// A stand-in for the suite's project configuration dialog: it edits the text
// of the working copy that lies in the work folder under the file's key.
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <halvo/component.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CZaBase::~CZaBase() = default;

int CZaBase::IsValid() const {
    return m_bValid;
}

CZaProjectConfigUI::CZaProjectConfigUI(unsigned int /*kind*/, unsigned int /*id*/, const char* key,
                                       const char* /*project*/, const char* /*scenario*/,
                                       const char* /*unit*/, int /*flags*/, const char* workFolder) {
    // A key that is not a plain file name never reaches the file system.
    if (!CFileSystem::IsSafeKey(key) || !workFolder || !*workFolder)
        return;
    m_strPath = std::string(workFolder) + "\\" + key;
    m_bValid = CFileSystem::IsFile(m_strPath.c_str()) ? 1 : 0;
}

CZaProjectConfigUI::~CZaProjectConfigUI() = default;

int CZaProjectConfigUI::EditWithDlg(QWidget* parent, bool /*modal*/) {
    if (!m_bValid)
        return 0;
    bool read = false;
    const QByteArray original = CFileSystem::ReadFile(m_strPath.c_str(), &read);
    if (!read)
        return 0;

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ProjectConfigDialog"));
    dialog.setWindowTitle(QStringLiteral("Project Configuration"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* editor = new QPlainTextEdit(&dialog);
    editor->setObjectName(QStringLiteral("ModelText"));
    editor->setPlainText(QString::fromUtf8(original));
    layout->addWidget(editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 420);

    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    return CFileSystem::WriteFileAtomic(m_strPath.c_str(), editor->toPlainText().toUtf8()) ? 1 : 0;
}
