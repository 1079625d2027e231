// A stand-in for the suite's project configuration dialog: it edits the text
// of the working copy that lies in the work folder under the file's key.
#include "component/json_text.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <halvo/component.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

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
    // A model another program wrote may hold 8-bit text that is no UTF-8
    // and lines that end in CR LF; both are written back as they came.
    const bool utf8 = halvo_json::IsUtf8(std::string_view(original.constData(), original.size()));
    const bool crlf = original.contains("\r\n");
    editor->setPlainText(utf8 ? QString::fromUtf8(original) : QString::fromLatin1(original));
    const QString shown = editor->toPlainText();
    layout->addWidget(editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 420);

    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    QString edited = editor->toPlainText();
    // Confirmed as it was: the working copy holds the result already.
    if (edited == shown)
        return 1;
    if (crlf)
        edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const bool latin1 =
        !utf8 && std::all_of(edited.cbegin(), edited.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = latin1 ? edited.toLatin1() : edited.toUtf8();
    return CFileSystem::WriteFileAtomic(m_strPath.c_str(), bytes) ? 1 : 0;
}
