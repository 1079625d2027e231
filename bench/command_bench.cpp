// User commands through the control as the user runs them: a right click on
// the item, the command chosen from its context menu, the dialog filled and
// confirmed (through the modal seam), the file renamed on disk and the tree
// saved. Rename of a file, new category and remove of a category, at 1,000,
// 20,000 and 100,000 files. Every iteration runs each command at all three
// sizes one after the other, in turning order, so that a busy machine slows
// them alike; the growth ratios (20k / 1k, 100k / 20k) are taken per
// iteration. Between iterations (not timed) each library is put back as it
// was.
#include <halvo/tree.h>

#include "bench_support.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/tree_menu.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;

// Answers the module's menus, dialogs and boxes as a user would: the menu
// command asked for, the dialog's fields filled and OK pressed, Yes or OK.
class CUserAnswers : public CModalHandler {
public:
    CUserAnswers() : m_previous(ZaSetModalHandler(this)) {}
    ~CUserAnswers() override { ZaSetModalHandler(m_previous); }

    int command = 0;
    std::map<int, QString> fields;
    int dialogs = 0;
    int boxes = 0;
    bool chosen = false;

    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) override {
        ++boxes;
        return request.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    }
    int RunDialog(QDialog* dialog) override {
        ++dialogs;
        dialog->show();
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            const auto it = fields.find(edit->property("controlId").toInt());
            if (it != fields.end())
                edit->setText(it->second);
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->property("controlId").toInt() == 1) {
                button->click();
                break;
            }
        }
        dialog->hide();
        return dialog->result();
    }
    bool BrowseFile(CFileBrowseRequest&) override { return false; }
    QAction* PopupMenu(QMenu* menu, const QPoint&) override {
        QAction* action = Find(menu);
        chosen = action && action->isEnabled();
        return chosen ? action : nullptr;
    }

private:
    QAction* Find(QMenu* menu) const {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                if (QAction* inner = Find(action->menu()))
                    return inner;
            } else if (action->data().toInt() == command) {
                return action;
            }
        }
        return nullptr;
    }
    CModalHandler* m_previous;
};

// One library in a control, put back as it was before each round.
struct CSubject {
    CBenchLibrary& library;
    QByteArray pristine;
    CHalvoCtrl tree;

    explicit CSubject(int files) : library(Library(files)) {
        QFile file(QString::fromStdString(library.treeFile));
        file.open(QIODevice::ReadOnly);
        pristine = file.readAll();
        tree.resize(400, 700);
        tree.show();
    }

    void Restore() {
        CFileSystem::WriteFileAtomic(library.treeFile.c_str(), pristine);
        const std::string renamed = library.folder + "/Renamed-13.xml";
        if (QFile::exists(QString::fromStdString(renamed)))
            QFile::rename(QString::fromStdString(renamed),
                          QString::fromStdString(library.folder + "/" + CBenchLibrary::FileKey(13)));
        tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
        QApplication::processEvents();
    }

    QTreeWidgetItem* Category(int c) const { return tree.topLevelItem(0)->child(c); }
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) const {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
};

// A right click on the item and the command chosen from its menu.
bool RunCommand(CSubject& subject, CUserAnswers& user, QTreeWidgetItem* item, int command) {
    CHalvoCtrl& tree = subject.tree;
    tree.scrollToItem(item);
    const QRect rect = tree.visualItemRect(item);
    user.command = command;
    user.chosen = false;
    long result = 0;
    tree.OnRclickAt(rect.center(), tree.viewport()->mapToGlobal(rect.center()), &result);
    return user.chosen;
}

double Seconds(const std::function<bool()>& body, bool* ok) {
    const auto start = std::chrono::steady_clock::now();
    *ok = body() && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const int sizes[3] = {1000, 20000, 100000};
    std::vector<std::unique_ptr<CSubject>> subjects;
    for (const int files : sizes)
        subjects.push_back(std::make_unique<CSubject>(files));
    CUserAnswers user;

    const char* const names[3] = {"rename of a file", "new category", "remove of a category"};
    // seconds[command][size]: every round's time.
    std::vector<double> seconds[3][3];
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (auto& subject : subjects)
            subject->Restore();
        for (int step = 0; step < 3; ++step) {
            const int s = round % 2 == 0 ? step : 2 - step;
            CSubject& subject = *subjects[static_cast<std::size_t>(s)];
            // File 13 is shown under categories 1 and 2.
            user.fields = {
                {kName, "Renamed-13"}, {kDescription, "Renamed drawing"}, {kSymbol, "P"}, {kType, "CENT"}};
            QTreeWidgetItem* file = subject.Child(subject.Category(1), QStringLiteral("Drawing-13"));
            if (!file)
                ok = false;
            seconds[0][s].push_back(
                Seconds([&] { return file && RunCommand(subject, user, file, ID_TREE_RENAME); }, &ok));
            user.fields = {{kName, "Added " + QString::number(round)}};
            seconds[1][s].push_back(Seconds(
                [&] { return RunCommand(subject, user, subject.tree.topLevelItem(0), ID_TREE_NEW_CATEGORY); },
                &ok));
            seconds[2][s].push_back(
                Seconds([&] { return RunCommand(subject, user, subject.Category(5), ID_TREE_REMOVE); }, &ok));
        }
    }
    if (!ok) {
        std::fprintf(stderr, "a command was not offered or did not run\n");
        return 1;
    }
    // What the commands did, checked once: the renamed file is on disk.
    if (!QFile::exists(QString::fromStdString(subjects[0]->library.folder + "/Renamed-13.xml"))) {
        std::fprintf(stderr, "the rename did not rename the file\n");
        return 1;
    }

    std::printf(
        "User commands through the control (%d rounds, %d dialogs, %d boxes); per command, the median\n"
        "time at each size and the per-round growth ratios, median (10th and 90th percentile) [goal]:\n",
        rounds, user.dialogs, user.boxes);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> mid, top;
        for (std::size_t r = 0; r < seconds[c][0].size(); ++r) {
            mid.push_back(seconds[c][1][r] / seconds[c][0][r]);
            top.push_back(seconds[c][2][r] / seconds[c][1][r]);
        }
        std::printf("  %-22s 1k %.2f ms, 20k %.2f ms, 100k %.2f ms\n", names[c],
                    1e3 * Percentile(seconds[c][0], 0.5), 1e3 * Percentile(seconds[c][1], 0.5),
                    1e3 * Percentile(seconds[c][2], 0.5));
        std::printf("    20k / 1k    %s  [<= 3]\n", Spread(mid).c_str());
        std::printf("    100k / 20k  %s  [<= 3]\n", Spread(top).c_str());
    }
    return 0;
}
