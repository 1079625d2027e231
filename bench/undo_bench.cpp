// What the undo stack costs the user commands, and what an undo costs: at
// 100,000 files, rename of a file, new category and remove of a category,
// each run through the context menu in a control without an undo stack and
// in one with the library window's stack, and then each step undone. Every
// round runs both ways in turning order on the library put back as it was
// (not timed), so that a busy machine slows them alike; the ratios are
// taken per round: with the stack / without, and the undo / the command.
// Then a paste of a category of 20,000 files into another library, and its
// undo, in a window with the stack: one round undoes at once, the other after
// a Refresh of the window, in turning order; the ratios are the undo / the
// paste (the goal is at most 1.5) and, per pair, the undo after a Refresh /
// the undo without (at most 1.1). Arguments: the rounds of each part.
#include "bench_support.h"
#include "command_subject.h"
#include "common/scripted_modal.h"
#include "tree/tree_menu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;
constexpr int kFiles = 100000;

constexpr int kPasted = 20000;

void NoNotify(long long, unsigned int) {}

// False when a paste or an undo did not do all it should.
bool UndoOfALargePaste(int rounds) {
    QTemporaryDir dir;
    const QString base = dir.path();
    WriteCategoryLibrary(base + "/srcTree/MASTER.tbl", base + "/srcLib", "Big", kPasted, 1024);
    CHalvoCtrl source;
    source.CreateTree(ModulePath(base + "/srcTree/MASTER.tbl").c_str(), ModulePath(base + "/srcLib").c_str(),
                      "", 0, nullptr, 0);
    // The undone copies go to a trash of the benchmark's own.
    qputenv("HOME", QFile::encodeName(base + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/home/.local/share"));

    std::vector<double> paste, undo, undoAfterRefresh, overPaste, refreshed;
    for (int round = 0; round < rounds; ++round) {
        double undone[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const bool refresh = (round + turn) % 2 == 1;
            QDir(base + "/dstLib").removeRecursively();
            QDir(base + "/home").removeRecursively();
            QDir().mkpath(base + "/dstLib");
            WriteCategoryLibrary(base + "/dstTree/MASTER.tbl", QString(), "X", 0, 0);
            QUndoStack stack;
            CHalvoCtrl target;
            target.resize(400, 900);
            target.show();
            target.SetUndoStack(&stack);
            target.CreateTree(ModulePath(base + "/dstTree/MASTER.tbl").c_str(),
                              ModulePath(base + "/dstLib").c_str(), "", 0, NoNotify, 0);
            QTreeWidgetItem* into = target.topLevelItem(0)->child(0);
            target.setCurrentItem(into);
            bool ok = true;
            const double pasted = Seconds(
                [&] {
                    return source.DoCopy(source.topLevelItem(0)->child(0), 0) == 1 &&
                           target.DoPaste(into) == 1;
                },
                &ok);
            if (refresh)
                target.DoRefresh(target.currentItem());
            undone[refresh] = Seconds([&] { return target.Undo() == 1; }, &ok);
            const QTreeWidgetItem* files = target.GetFilesFolder();
            if (!ok || !files || files->childCount() != 0) {
                std::fprintf(stderr, "the paste or its undo did not run\n");
                return false;
            }
            target.SetUndoStack(nullptr);
            if (!refresh) {
                paste.push_back(pasted);
                overPaste.push_back(undone[0] / pasted);
            }
        }
        undo.push_back(undone[0]);
        undoAfterRefresh.push_back(undone[1]);
        refreshed.push_back(undone[1] / undone[0]);
    }
    std::printf("A paste of %d files and its undo (%d rounds): paste %.2f s, undo %.2f s, after a Refresh "
                "%.2f s\n",
                kPasted, rounds, Percentile(paste, 0.5), Percentile(undo, 0.5),
                Percentile(undoAfterRefresh, 0.5));
    std::printf("    undo / paste              %s [<= 1.5]\n", Spread(overPaste).c_str());
    std::printf("    after Refresh / without   %s [<= 1.1]\n", Spread(refreshed).c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const int pasteRounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (pasteRounds > 0 && !UndoOfALargePaste(pasteRounds))
        return 1;
    if (rounds <= 0)
        return 0;
    CCommandSubject subject(kFiles);
    CScriptedModal user;
    QUndoStack stack;

    const char* const names[3] = {"rename of a file", "new category", "remove of a category"};
    // commandSeconds[with stack][command], undoSeconds[command]: every round's time.
    std::vector<double> commandSeconds[2][3], undoSeconds[3];
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (int turn = 0; turn < 2 && ok; ++turn) {
            const int withStack = (round + turn) % 2;
            subject.Restore();
            stack.clear();
            subject.tree.SetUndoStack(withStack ? &stack : nullptr);
            // File 13 is shown under categories 1 and 2.
            QTreeWidgetItem* file = subject.Child(subject.Category(1), QStringLiteral("Drawing-13"));
            const std::map<int, QString> rename = {
                {kName, "Renamed-13"}, {kDescription, "Renamed drawing"}, {kSymbol, "P"}, {kType, "CENT"}};
            commandSeconds[withStack][0].push_back(Seconds(
                [&] { return file && RunMenuCommand(subject, user, file, ID_TREE_RENAME, rename); }, &ok));
            const std::map<int, QString> category = {{kName, "Added " + QString::number(round)}};
            commandSeconds[withStack][1].push_back(Seconds(
                [&] {
                    return RunMenuCommand(subject, user, subject.tree.topLevelItem(0), ID_TREE_NEW_CATEGORY,
                                          category);
                },
                &ok));
            commandSeconds[withStack][2].push_back(Seconds(
                [&] { return RunMenuCommand(subject, user, subject.Category(5), ID_TREE_REMOVE); }, &ok));
            if (!withStack)
                continue;
            ok = ok && stack.count() == 3;
            // Undone the other way round: remove, new category, rename.
            for (int c = 2; c >= 0 && ok; --c)
                undoSeconds[c].push_back(Seconds([&] { return subject.tree.Undo() == 1; }, &ok));
        }
    }
    subject.tree.SetUndoStack(nullptr);
    if (!ok || !user.boxes.empty()) {
        std::fprintf(stderr, "a command or an undo did not run (%zu messages)\n", user.boxes.size());
        return 1;
    }

    std::printf("User commands at %d files with and without the window's undo stack, and their undo\n"
                "(%d rounds); per command the median times and the per-round ratios, median (10th and 90th\n"
                "percentile):\n",
                kFiles, rounds);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> withStack, undo;
        for (std::size_t r = 0; r < commandSeconds[1][c].size(); ++r) {
            withStack.push_back(commandSeconds[1][c][r] / commandSeconds[0][c][r]);
            undo.push_back(undoSeconds[c][r] / commandSeconds[1][c][r]);
        }
        std::printf("  %-22s without %.2f ms, with %.2f ms, undo %.2f ms\n", names[c],
                    1e3 * Percentile(commandSeconds[0][c], 0.5), 1e3 * Percentile(commandSeconds[1][c], 0.5),
                    1e3 * Percentile(undoSeconds[c], 0.5));
        std::printf("    with / without  %s\n", Spread(withStack).c_str());
        std::printf("    undo / command  %s\n", Spread(undo).c_str());
    }
    return 0;
}
