#include "common/power_cut.h"

#include "common/bounded_child.h"
#include "common/own_file_system.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Shuts an ext4 file system down; without flushing its journal, as a power cut.
constexpr unsigned long kShutDown = _IOR('X', 125, unsigned int);
constexpr unsigned int kNoJournalFlush = 2;

// Attaches the image to a free loop device that goes away once nothing
// holds it; the device's descriptor (held until the disk is mounted), -1
// when none could be had.
int AttachLoop(const std::string& image, std::string* device) {
    const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0)
        return -1;
    int attached = -1;
    for (int n = 0; n < 64 && attached < 0; ++n) {
        *device = "/dev/loop" + std::to_string(n);
        const int loop = ::open(device->c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0)
            continue;
        struct loop_config config {};
        config.fd = static_cast<unsigned int>(file);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0)
            attached = loop;
        else
            ::close(loop);
    }
    ::close(file);
    return attached;
}

// Mounts the image on folder through a loop device of its own. The periodic
// commit of the journal would flush what the test did not.
bool Mount(const std::string& image, const std::string& folder) {
    std::string device;
    const int loop = AttachLoop(image, &device);
    const bool mounted = loop >= 0 && ::mount(device.c_str(), folder.c_str(), "ext4", 0, "commit=600") == 0;
    if (loop >= 0)
        ::close(loop);
    return mounted;
}

} // namespace

int RunWithPowerCut(const std::string& folder, const std::string& image, const std::function<void()>& prepare,
                    const std::function<void()>& write, const std::function<int()>& check, int limitMs) {
    {
        QFile disk(QString::fromStdString(image));
        if (!disk.open(QIODevice::WriteOnly) || !disk.resize(32 << 20))
            return kNoPowerCut;
    }
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.ext4"),
               {QStringLiteral("-q"), QStringLiteral("-F"), QString::fromStdString(image)});
    if (!mkfs.waitForFinished(60000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
        QFile::remove(QString::fromStdString(image));
        return kNoPowerCut;
    }
    const int status = RunInBoundedChild(
        [&] {
            if (!EnterOwnMounts() || !Mount(image, folder))
                return kNoPowerCut;
            prepare();
            const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (top < 0 || ::syncfs(top) != 0)
                return kNoPowerCut;
            write();
            unsigned int how = kNoJournalFlush;
            const bool cut = ::ioctl(top, kShutDown, &how) == 0;
            ::close(top);
            if (::umount(folder.c_str()) != 0 || !cut)
                return kNoPowerCut;
            // The loop device went with the disk's last user: attached anew.
            if (!Mount(image, folder))
                return kNoPowerCut;
            const int result = check();
            ::umount(folder.c_str());
            return result;
        },
        limitMs);
    QFile::remove(QString::fromStdString(image));
    return status;
}
