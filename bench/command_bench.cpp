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
#include "command_subject.h"
#include "common/scripted_modal.h"
#include "platform/file_system.h"
#include "tree/tree_menu.h"

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;

// The least a durable replacement of a file can do, without the project's
// code: the bytes written to a new file and flushed, renamed over the old
// one, and the folder flushed.
bool BareDurableSave(const std::string& path, const QByteArray& bytes) {
    const std::string temporary = path + ".bare";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ::fdatasync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    const std::string folder = path.substr(0, path.rfind('/'));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const int sizes[3] = {1000, 20000, 100000};
    std::vector<std::unique_ptr<CCommandSubject>> subjects;
    for (const int files : sizes)
        subjects.push_back(std::make_unique<CCommandSubject>(files));
    CScriptedModal user;

    const char* const names[3] = {"rename of a file", "new category", "remove of a category"};
    // seconds[command][size]: every round's time; [3] the save alone, [4]
    // the bare durable save of the same bytes.
    std::vector<double> seconds[5][3];
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (auto& subject : subjects)
            subject->Restore();
        for (int step = 0; step < 3; ++step) {
            const int s = round % 2 == 0 ? step : 2 - step;
            CCommandSubject& subject = *subjects[static_cast<std::size_t>(s)];
            // File 13 is shown under categories 1 and 2.
            QTreeWidgetItem* file = subject.Child(subject.Category(1), QStringLiteral("Drawing-13"));
            const std::map<int, QString> rename = {
                {kName, "Renamed-13"}, {kDescription, "Renamed drawing"}, {kSymbol, "P"}, {kType, "CENT"}};
            seconds[0][s].push_back(Seconds(
                [&] { return file && RunMenuCommand(subject, user, file, ID_TREE_RENAME, rename); }, &ok));
            const std::map<int, QString> category = {{kName, "Added " + QString::number(round)}};
            seconds[1][s].push_back(Seconds(
                [&] {
                    return RunMenuCommand(subject, user, subject.tree.topLevelItem(0), ID_TREE_NEW_CATEGORY,
                                          category);
                },
                &ok));
            const int categories = subject.tree.topLevelItem(0)->childCount();
            seconds[2][s].push_back(Seconds(
                [&] { return RunMenuCommand(subject, user, subject.Category(5), ID_TREE_REMOVE); }, &ok));
            ok = ok && subject.tree.topLevelItem(0)->childCount() == categories - 1;
            // The floor under every command: the tree file's bytes saved as
            // each command saves them (flushed, in place of the old version).
            QByteArray bytes;
            {
                QFile saved(QString::fromStdString(subject.library.treeFile));
                saved.open(QIODevice::ReadOnly);
                bytes = saved.readAll();
            }
            seconds[3][s].push_back(Seconds(
                [&] { return CFileSystem::WriteFileAtomic(subject.library.treeFile.c_str(), bytes); }, &ok));
            seconds[4][s].push_back(
                Seconds([&] { return BareDurableSave(subject.library.treeFile, bytes); }, &ok));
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
        "User commands through the control (%d rounds, %d dialogs, %zu boxes); per command, the median\n"
        "time at each size and the per-round growth ratios, median (10th and 90th percentile) [goal]:\n",
        rounds, user.dialogsRun, user.boxes.size());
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
    std::vector<double> mid, top;
    for (std::size_t r = 0; r < seconds[3][0].size(); ++r) {
        mid.push_back(seconds[3][1][r] / seconds[3][0][r]);
        top.push_back(seconds[3][2][r] / seconds[3][1][r]);
    }
    std::printf(
        "  the tree file's save alone (every command's floor): 1k %.2f ms, 20k %.2f ms, 100k %.2f ms\n",
        1e3 * Percentile(seconds[3][0], 0.5), 1e3 * Percentile(seconds[3][1], 0.5),
        1e3 * Percentile(seconds[3][2], 0.5));
    std::printf("    20k / 1k    %s\n", Spread(mid).c_str());
    std::printf("    100k / 20k  %s\n", Spread(top).c_str());
    // What each command takes beyond that floor, its median per size.
    for (int c = 0; c < 3; ++c) {
        double beyond[3];
        for (int z = 0; z < 3; ++z) {
            std::vector<double> more;
            for (std::size_t r = 0; r < seconds[c][z].size(); ++r)
                more.push_back(seconds[c][z][r] - seconds[3][z][r]);
            beyond[z] = 1e3 * Percentile(more, 0.5);
        }
        std::printf("  %-22s beyond the save: 1k %.2f ms, 20k %.2f ms, 100k %.2f ms\n", names[c], beyond[0],
                    beyond[1], beyond[2]);
    }
    // At 100,000 files each command against what it cannot do without: the
    // bare durable save of the tree file and the same command at 1,000 files.
    std::printf(
        "  the bare durable save (write, flush, rename, flush the folder): 1k %.2f ms, 100k %.2f ms\n",
        1e3 * Percentile(seconds[4][0], 0.5), 1e3 * Percentile(seconds[4][2], 0.5));
    for (int c = 0; c < 3; ++c) {
        std::vector<double> over;
        for (std::size_t r = 0; r < seconds[c][2].size(); ++r)
            over.push_back(seconds[c][2][r] / (seconds[4][2][r] + seconds[c][0][r]));
        std::printf("  %-22s 100k / (bare save 100k + command 1k)  %s  [<= 1.2]\n", names[c],
                    Spread(over).c_str());
    }
    return 0;
}
