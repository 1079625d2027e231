// A stand-in for the suite's P&ID editor, installed as "zaPIDEditor.exe" in
// the sample's source folder: it shows the drawing's XML as plain text and
// saves it back. Arguments: the file, then the editor's six others (unused).
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStatusBar>

// Everything the window needs lives in this function, and app.exec keeps it alive until the
// program ends.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zaPIDEditor"));
    const QStringList args = QApplication::arguments();
    // The first argument is the program itself, so fewer than two means that no file was named.
    if (args.size() < 2) {
        QMessageBox::critical(nullptr, QStringLiteral("P&ID editor"),
                              QStringLiteral("No drawing was given."));
        return 2;
    }
    QString path = args.at(1);
    // A path may come with backslashes, while Qt separates folders by slashes on every platform:
    // C:\lib\a.xml becomes C:/lib/a.xml.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QMainWindow window;
    auto* edit = new QPlainTextEdit(&window);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    window.setCentralWidget(edit);
    window.setWindowTitle(QStringLiteral("%1 - P&ID editor (stand-in)").arg(QFileInfo(path).fileName()));
    window.resize(900, 640);

    QFile in(path);
    // A file that cannot be read is no reason to stop: the editor opens empty and keeps the path
    // for saving.
    if (in.open(QIODevice::ReadOnly)) {
        edit->setPlainText(QString::fromUtf8(in.readAll()));
        window.statusBar()->showMessage(path);
    } else {
        window.statusBar()->showMessage(QStringLiteral("%1 could not be read; saving creates it.").arg(path));
    }
    edit->document()->setModified(false);

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    // Capturing by reference works because path, edit and window outlast the event loop in which
    // this runs.
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, &window, [&] {
        QSaveFile out(path);
        // The steps run in order and stop at the first failure. An empty text writes 0 bytes,
        // which counts as success, and the old file is replaced only by commit.
        if (out.open(QIODevice::WriteOnly) && out.write(edit->toPlainText().toUtf8()) >= 0 && out.commit()) {
            // Cleared only after a successful save, so a failed one leaves the text marked as
            // changed.
            edit->document()->setModified(false);
            window.statusBar()->showMessage(QStringLiteral("Saved %1").arg(path));
        } else {
            QMessageBox::critical(&window, QStringLiteral("P&ID editor"),
                                  QStringLiteral("%1 could not be saved.").arg(path));
        }
    });
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, &window, &QWidget::close);
    window.show();
    return app.exec();
}
