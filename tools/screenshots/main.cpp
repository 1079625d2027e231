// Renders the item dialogs on a library, offscreen, into PNG files:
//   halvo-shots <output folder> [<system P&ID library folder>]
// Without a library folder, the folders come from the settings in
// HALVO_SETTINGS_DIR (the sample library's settings folder).
#include "dialogs/new_file_dlg.h"
#include "dialogs/rename_cat_dlg.h"
#include "dialogs/rename_dlg.h"
#include "dialogs/symbols_dlg.h"
#include "platform/modal_seam.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Nothing may wait for a user: boxes are reported and answered with OK.
class CReportingModal : public CModalHandler {
public:
    // The text goes to stderr, so a box raised while a picture is made shows up in the tool's
    // output instead of blocking it.
    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) override {
        std::fprintf(stderr, "halvo-shots: box \"%s\": %s\n", qPrintable(request.caption),
                     qPrintable(request.text));
        return QMessageBox::Ok;
    }
    // Dialogs opened through the handler count as cancelled, as do file browsing and popup menus
    // below. The dialogs to be pictured do not come this way; Save() shows them itself.
    int RunDialog(QDialog*) override { return QDialog::Rejected; }
    bool BrowseFile(CFileBrowseRequest&) override { return false; }
    QAction* PopupMenu(QMenu*, const QPoint&) override { return nullptr; }
};

// Wraps a getter that fills a caller's buffer. The buffer is zeroed first, so a getter that writes
// nothing gives an empty string.
std::string Folder(int (*get)(char*, int)) {
    char buffer[260];
    std::memset(buffer, 0, sizeof buffer);
    get(buffer, sizeof buffer);
    return buffer;
}

// The first category below the root and the first file of the library's tree.
struct CSampleItems {
    // Stays in place when the tree has no category, so the category dialog still has a name to
    // show.
    std::string category = "Pumps";
    // An empty key means no file has been found; main() stops on that.
    std::string key, description, symbol, type;
};

// Visits a node before its children and goes through the whole tree. The first match stays because
// of the haveCategory flag and the test for an empty key. The category needs a flag of its own, as
// its name starts out filled.
void FindItems(const CDroskTree& tree, unsigned long long node, CSampleItems& items, bool& haveCategory) {
    for (unsigned long long child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child)) {
        const CDroskTreeNode item = tree.GetNodeItem(child);
        if (item.GetNodeType() == DroskNodeCategory && !haveCategory) {
            items.category = item.GetDisplayName();
            haveCategory = true;
        } else if (item.GetNodeType() == DroskNodeFile && items.key.empty()) {
            items.key = item.GetKey();
            items.description = item.GetDisplayName();
            const std::string code = item.GetEquipCode();
            // "P_CENT" splits at index 1 into symbol "P" and type "CENT". Without a bar the whole
            // code is the symbol and the type is empty; that case is tested, since npos + 1 wraps
            // to 0 and would repeat the code as the type.
            const size_t bar = code.find('_');
            items.symbol = code.substr(0, bar);
            items.type = bar == std::string::npos ? std::string() : code.substr(bar + 1);
        }
        FindItems(tree, child, items, haveCategory);
    }
}

// The window's own rendering under a caption bar that carries its title, as
// a window manager would frame it.
QImage Framed(QWidget* window) {
    const QPixmap content = window->grab();
    // The caption height follows the font. With a font 16 high, bar is 26, and a 300 x 200 window
    // gives an image of 302 x 227: caption in rows 1 to 25, content in rows 26 to 225.
    const int bar = window->fontMetrics().height() + 10;
    QImage image(content.width() + 2, content.height() + bar + 1, QImage::Format_ARGB32);
    const QPalette palette = window->palette();
    // Fills everything dark first; the one-pixel edge that nothing covers later becomes the
    // border.
    image.fill(palette.color(QPalette::Dark));
    QPainter painter(&image);
    painter.fillRect(QRect(1, 1, content.width(), bar - 1), palette.color(QPalette::Highlight));
    QFont bold = window->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette.color(QPalette::HighlightedText));
    painter.drawText(QRect(10, 1, content.width() - 20, bar - 1), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    painter.drawPixmap(1, bar, content);
    return image;
}

// Shows the dialog without exec(), so no event loop waits for it. The optional prepare runs on the
// shown dialog, and events are processed again afterwards so the picture has its effect. A failed
// write is returned, not fatal.
bool Save(QDialog& dialog, const QString& folder, const char* name,
          const std::function<void()>& prepare = {}) {
    dialog.show();
    QApplication::processEvents();
    if (prepare)
        prepare();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool saved = Framed(&dialog).save(path, "PNG");
    dialog.hide();
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks the platform plugin when it is constructed. A
    // value set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: halvo-shots <output folder> [<system P&ID library folder>]\n");
        return 2;
    }

    // A library folder given on the command line gets settings of its own.
    QTemporaryDir settings;
    // The temporary folder lasts until main() returns, so the settings stay readable for the whole
    // run.
    if (argc == 3) {
        QFile ini(QDir(settings.path()).filePath("Suite.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        // The stream is a temporary and flushes when it is destroyed at the end of this statement,
        // before the file is closed. The path is made absolute, so it does not depend on the
        // working folder.
        QTextStream(&ini) << "[InstallDirs]\nPIDDrawingsSysDir=" << QDir(argv[2]).absolutePath() << "\n";
        ini.close();
        setenv("HALVO_SETTINGS_DIR", settings.path().toLocal8Bit().constData(), 1);
        unsetenv("HALVO_PRODUCT");
    } else if (!std::getenv("HALVO_SETTINGS_DIR")) {
        std::fprintf(stderr, "halvo-shots: set HALVO_SETTINGS_DIR or name the library folder\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    CReportingModal modal;
    ZaSetModalHandler(&modal);

    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "halvo-shots: cannot make %s\n", argv[1]);
        return 1;
    }

    const std::string library = Folder(HalvoGetSysPIDPath);
    CSampleItems items;
    CDroskTree tree;
    // A tree that cannot be loaded leaves the key empty and ends in the same message as a tree
    // without files.
    if (tree.CreateTree(Folder(HalvoGetSysPIDFile).c_str())) {
        bool haveCategory = false;
        FindItems(tree, tree.GetRoot(), items, haveCategory);
    }
    if (items.key.empty()) {
        std::fprintf(stderr, "halvo-shots: no file in the library tree of %s\n", library.c_str());
        return 1;
    }
    const std::string path = library + "\\" + items.key;
    const std::string blank = library + "\\blank.xml";

    // Combined with &=, which does not short-circuit: after a failed picture the rest are still
    // made, and the exit code is 1.
    bool ok = true;
    {
        CPIDRenameDlg dialog(path.c_str(), items.description.c_str(), items.symbol.c_str(),
                             items.type.c_str(), RENAME_EDIT_ALL, "Rename");
        ok &= Save(dialog, out, "dialog-rename.png");
    }
    {
        CPIDNewFileDlg dialog(library.c_str(), "xml", blank.c_str(), 0);
        // Set before Save() shows the dialog, so that the symbol is there when the window appears.
        dialog.m_strSymbol = items.symbol;
        ok &= Save(dialog, out, "dialog-new-file.png");
    }
    {
        // The same dialog and data as the first picture, with the view-only mode and another
        // title.
        CPIDRenameDlg dialog(path.c_str(), items.description.c_str(), items.symbol.c_str(),
                             items.type.c_str(), RENAME_VIEW_ONLY, "Properties");
        ok &= Save(dialog, out, "dialog-properties.png");
    }
    {
        CPIDRenameCatDlg dialog(items.category.c_str());
        ok &= Save(dialog, out, "dialog-category.png");
    }
    {
        CPIDSymbolsDlg dialog(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr);
        // Selects the first symbol once the dialog is shown. An empty list has no first item and
        // is pictured as it is.
        ok &= Save(dialog, out, "dialog-symbols.png", [&dialog] {
            if (dialog.m_list->topLevelItemCount() > 0)
                dialog.m_list->setCurrentItem(dialog.m_list->topLevelItem(0));
        });
    }
    // Unhooked while modal still exists, since the handler is a local of main().
    ZaSetModalHandler(nullptr);
    return ok ? 0 : 1;
}
