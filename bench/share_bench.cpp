// A locked edit of a library tree on a share against the same edit on a
// local folder, and against the bare file operations over SFTP that such an
// edit cannot do without (exclusive create of the lock, read of the tree,
// write of a temporary, rename over the tree, removal of the lock). The
// share is sshd on loopback mounted with sshfs (tests/share/share_env.sh);
// each round runs the three one after the other, so that a busy machine
// slows them alike, and the ratios are taken per round.
//   share_bench [ROUNDS] [CATEGORIES]
#include "bench_support.h"

#include <halvo/component.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(HALVO_SHARE_SCRIPTS "/share_env.sh");

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The component's own locked read-change-save of one new category.
bool LockedEdit(const std::string& file, int n) {
    CDroskTree tree;
    if (!tree.LockTree(file.c_str()) || tree.CreateTree(file.c_str()) != 1)
        return false;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName(("Edit " + std::to_string(n)).c_str());
    tree.Insert(node, tree.GetRoot(), 0);
    const bool saved = tree.SaveTree(file.c_str()) == 1;
    tree.UnlockTree();
    return saved;
}

bool WriteAllTo(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What the edit cannot do without, as plain calls on the same files.
bool BareEdit(const std::string& folder, const std::string& file) {
    const std::string lock = folder + "/MASTER.lck", temp = folder + "/.MASTER.tbl.bare.tmp";
    int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || !WriteAllTo(fd, "root\thost\t1\n"))
        return false;
    ::close(fd);
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || !WriteAllTo(fd, bytes) || ::fsync(fd) != 0)
        return false;
    ::close(fd);
    return ::rename(temp.c_str(), file.c_str()) == 0 && ::unlink(lock.c_str()) == 0;
}

// Whether the path is there within 30 seconds.
bool Appears(const QString& path) {
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(path)) {
        if (waited.elapsed() > 30000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void MakeTree(const std::string& file, int categories) {
    CDroskTree tree;
    CDroskTreeNode root;
    root.SetNodeType(DroskNodeCategory);
    root.SetDisplayName("Library");
    const auto top = tree.Insert(root, 0, 0);
    for (int c = 0; c < categories; ++c) {
        CDroskTreeNode node;
        node.SetNodeType(c % 4 ? DroskNodeFile : DroskNodeCategory);
        node.SetDisplayName(("Item " + std::to_string(c)).c_str());
        node.SetKey(("item-" + std::to_string(c) + ".xml").c_str());
        tree.Insert(node, top, 0);
    }
    tree.SaveTree(file.c_str());
}

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int categories = argc > 2 ? std::atoi(argv[2]) : 500;
    QProcess check;
    check.start(kScript, {QStringLiteral("check")});
    check.waitForFinished();
    if (check.exitCode() != 0) {
        std::printf("no share on this machine: %s", check.readAllStandardOutput().constData());
        return 0;
    }
    QTemporaryDir dir;
    const QString root = dir.path();
    QProcess server, mount;
    server.start(kScript, {QStringLiteral("serve"), root});
    if (!Appears(root + "/sshd.pid"))
        return 1;
    QThread::msleep(200);
    QDir().mkpath(root + "/export/lib");
    QDir().mkpath(root + "/local/lib");
    mount.start(kScript, {QStringLiteral("mount"), root, root + "/mnt"});
    if (!Appears(root + "/mnt/lib"))
        return 1;
    const std::string local = (root + "/local/lib").toStdString(), shared = (root + "/mnt/lib").toStdString();
    MakeTree(local + "/MASTER.tbl", categories);
    MakeTree(shared + "/MASTER.tbl", categories);
    MakeTree(shared + "/BARE.tbl", categories);

    std::vector<double> localMs, shareMs, bareMs, toLocal, toBare;
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        const double t0 = Now();
        ok = ok && LockedEdit(local + "/MASTER.tbl", r);
        const double t1 = Now();
        ok = ok && LockedEdit(shared + "/MASTER.tbl", r);
        const double t2 = Now();
        ok = ok && BareEdit(shared, shared + "/BARE.tbl");
        const double t3 = Now();
        localMs.push_back(1e3 * (t1 - t0));
        shareMs.push_back(1e3 * (t2 - t1));
        bareMs.push_back(1e3 * (t3 - t2));
        toLocal.push_back((t2 - t1) / (t1 - t0));
        toBare.push_back((t2 - t1) / (t3 - t2));
    }
    mount.terminate();
    mount.waitForFinished();
    server.terminate();
    server.waitForFinished();
    if (!ok) {
        std::printf("an edit failed\n");
        return 1;
    }
    std::printf("locked edit of a tree of %d entries, %d rounds\n", categories, rounds);
    std::printf("  local folder      ms  %s\n", Spread(localMs).c_str());
    std::printf("  share (sshfs)     ms  %s\n", Spread(shareMs).c_str());
    std::printf("  bare SFTP floor   ms  %s\n", Spread(bareMs).c_str());
    std::printf("  share / local         %s\n", Spread(toLocal).c_str());
    std::printf("  share / bare floor    %s\n", Spread(toBare).c_str());
    return 0;
}
