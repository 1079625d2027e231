// What the undo stack costs the user commands, and what an undo costs: at
// 100,000 files, rename of a file, new category and remove of a category,
// each run through the context menu in a control without an undo stack and
// in one with the library window's stack, and then each step undone. Every
// round runs both ways in turning order on the library put back as it was
// (not timed), so that a busy machine slows them alike; the ratios are
// taken per round: with the stack / without, and the undo / the command.
#include "bench_support.h"
#include "command_subject.h"
#include "common/scripted_modal.h"
#include "tree/tree_menu.h"

#include <QUndoStack>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;
constexpr int kFiles = 100000;

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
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
