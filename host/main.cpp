// The demo host. Without registered settings it opens the bundled sample
// library; --screenshot FILE renders the window with a library open (the
// P&ID library unless --library vm asks for the volumetric models).
#include "host_window.h"
#include "preview/preview_widget.h"
#include "properties_preview.h"
#include "sample_setup.h"

#include <halvo/document.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cstdio>

namespace {

// The first file item under the root, so that the properties pane has
// something to show.
QTreeWidgetItem* FirstFileItem(CHalvoCtrl& tree, QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    CDroskTreeNode node;
    if (tree.GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FirstFileItem(tree, item->child(i)))
            return found;
    }
    return nullptr;
}

void ShowLibrary(CPIDChildFrm* frame) {
    for (int column = 0; column < 2; ++column) {
        CPIDView* view = frame ? frame->GetPane(column) : nullptr;
        if (!view)
            continue;
        CHalvoCtrl& tree = view->GetTreeCtrl();
        if (QTreeWidgetItem* root = tree.GetRootItem()) {
            root->setExpanded(true);
            for (int i = 0; i < root->childCount(); ++i)
                root->child(i)->setExpanded(true);
        }
        if (column == 0) {
            if (QTreeWidgetItem* file = FirstFileItem(tree, tree.GetRootItem())) {
                tree.setFocus();
                tree.setCurrentItem(file);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Halvo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host of the P&ID library module"));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window with the P&ID library open to FILE "
                                                       "(PNG) and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption reset(QStringLiteral("reset-sample"),
                                   QStringLiteral("Copy the bundled sample library afresh."));
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("The library to open at start: pid (default) or vm."),
                                     QStringLiteral("KIND"), QStringLiteral("pid"));
    const QCommandLineOption filter(QStringLiteral("filter"),
                                    QStringLiteral("With --screenshot: filter the user library by TEXT."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption details(
        QStringLiteral("details"),
        QStringLiteral("With --screenshot: show detail columns of the user library, sorted by name."));
    const QCommandLineOption several(
        QStringLiteral("several"),
        QStringLiteral("With --screenshot: select several files of the user library."));
    const QCommandLineOption cut(
        QStringLiteral("cut"),
        QStringLiteral("With --several: cut them with Ctrl+X, then select the library's root."));
    parser.addOption(screenshot);
    parser.addOption(filter);
    parser.addOption(details);
    parser.addOption(several);
    parser.addOption(cut);
    parser.addOption(library);
    parser.addOption(reset);
    parser.process(app);

    const CSampleSetup sample =
        PrepareSampleSettings(QApplication::applicationDirPath(), parser.isSet(reset));
    if (!sample.message.isEmpty())
        std::fprintf(stderr, "halvo-host: %s\n", qPrintable(sample.message));
    else if (sample.usingSample)
        std::fprintf(stderr, "halvo-host: using the sample library in %s\n", qPrintable(sample.sampleRoot));

    CHostMainWnd window;
    // On a smaller screen the window starts on the screen, frame and all (a
    // screenshot keeps its size, whatever screen it is taken on).
    const bool fit = !parser.isSet(screenshot) && window.screen();
    window.resize(1440, 880);
    if (fit)
        window.FitToScreen(window.screen()->availableGeometry());
    window.show();
    if (fit) {
        // Again once the window manager has framed it.
        QTimer::singleShot(200, &window, [&window] {
            if (window.screen())
                window.FitToScreen(window.screen()->availableGeometry());
        });
    }
    if (sample.usingSample)
        window.statusBar()->showMessage(QStringLiteral("Sample library: %1").arg(sample.sampleRoot));

    const int kind = parser.value(library).compare(QStringLiteral("vm"), Qt::CaseInsensitive) == 0
                         ? HALVO_LIBRARY_VM
                         : HALVO_LIBRARY_PID;
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        const QString filterText = parser.value(filter);
        const bool showDetails = parser.isSet(details);
        const bool selectSeveral = parser.isSet(several);
        const bool cutSeveral = parser.isSet(cut);
        QTimer::singleShot(
            0, &window, [&window, file, kind, filterText, showDetails, selectSeveral, cutSeveral] {
                // Active, so that the pane with the focus shows it as the user sees it.
                window.activateWindow();
                QApplication::processEvents();
                CPIDChildFrm* frame = window.OpenLibrary(kind);
                ShowLibrary(frame);
                if (CPIDView* user = frame ? frame->GetPane(0) : nullptr) {
                    if (showDetails) {
                        // As the header's menu and a click on its first column do.
                        QHeaderView* header = user->GetTreeCtrl().header();
                        // Description, equipment code, modified and size (symbol and type
                        // are the code's parts).
                        for (const int column : {1, 4, 5, 6})
                            header->setSectionHidden(column, false);
                        emit header->sectionClicked(0);
                        frame->SetLeftPaneWidth(900);
                    }
                    if (!filterText.isEmpty())
                        user->OpenFilter(filterText);
                    if (selectSeveral) {
                        // Every other file of the tree, as Ctrl-clicks pick them.
                        CHalvoCtrl& tree = user->GetTreeCtrl();
                        int n = 0;
                        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
                            CDroskTreeNode node;
                            if ((*it)->parent() && (*it)->parent()->parent() && tree.GetNodeItem(*it, node) &&
                                node.GetNodeType() == DroskNodeFile && n++ % 2 == 0)
                                (*it)->setSelected(true);
                        }
                        if (cutSeveral) {
                            QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier);
                            QApplication::sendEvent(&tree, &key);
                            // On to where they may go: the cut items show faded.
                            tree.clearSelection();
                            tree.setCurrentItem(tree.GetRootItem());
                        }
                    }
                }
                QApplication::processEvents();
                // The properties pane's drawing is drawn off the interface thread.
                window.PropertiesPreview()->Preview()->WaitForRender();
                QApplication::processEvents();
                window.PropertiesPreview()->Preview()->WaitForRender();
                QApplication::processEvents();
                const bool saved = window.grab().save(file, "PNG");
                if (saved)
                    std::printf("%s\n", qPrintable(file));
                else
                    std::fprintf(stderr, "halvo-host: could not write %s\n", qPrintable(file));
                QApplication::exit(frame && saved ? 0 : 1);
            });
    } else if (parser.isSet(library)) {
        QTimer::singleShot(0, &window, [&window, kind] { ShowLibrary(window.OpenLibrary(kind)); });
    } else {
        // The windows of the last session, else the sample to start with.
        const bool sampleFirst = sample.usingSample;
        QTimer::singleShot(0, &window, [&window, kind, sampleFirst] {
            if (!window.RestoreSession() && sampleFirst)
                ShowLibrary(window.OpenLibrary(kind));
        });
    }
    return app.exec();
}
