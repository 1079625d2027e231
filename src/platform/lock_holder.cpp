#include "platform/lock_holder.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A field never holds the separator or an end of line.
QByteArray Field(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return bytes.isEmpty() ? QByteArray("?") : bytes;
}

constexpr char kTag[] = "halvo-lock";

} // namespace

CLockHolder CLockHolder::Me() {
    CLockHolder me;
    static const QString user = [] {
        if (const struct passwd* pw = ::getpwuid(::geteuid()))
            return QString::fromLocal8Bit(pw->pw_name);
        return QString::number(::geteuid());
    }();
    me.user = user;
    me.host = HostName();
    me.pid = ::getpid();
    me.bootId = BootId();
    me.since = static_cast<long long>(::time(nullptr));
    static thread_local std::mt19937_64 random{std::random_device{}()};
    me.nonce = QByteArray::number(static_cast<qulonglong>(random()), 16);
    return me;
}

QByteArray CLockHolder::Line() const {
    const QList<QByteArray> fields{kTag,
                                   Field(user),
                                   Field(host),
                                   QByteArray::number(pid),
                                   bootId.isEmpty() ? QByteArray("?") : bootId,
                                   QByteArray::number(since),
                                   nonce.isEmpty() ? QByteArray("?") : nonce};
    return fields.join('\t') + '\n';
}

bool CLockHolder::Parse(const QByteArray& text, CLockHolder* holder) {
    *holder = CLockHolder();
    if (!text.endsWith('\n'))
        return false;
    const QList<QByteArray> fields = text.chopped(1).split('\t');
    if (fields.size() != 7 || fields[0] != kTag)
        return false;
    bool pidOk = false, sinceOk = false;
    CLockHolder read;
    read.user = QString::fromUtf8(fields[1]);
    read.host = QString::fromUtf8(fields[2]);
    read.pid = fields[3].toLongLong(&pidOk);
    read.bootId = fields[4] == "?" ? QByteArray() : fields[4];
    read.since = fields[5].toLongLong(&sinceOk);
    read.nonce = fields[6];
    if (!pidOk || !sinceOk || read.pid <= 0 || read.host.isEmpty())
        return false;
    *holder = read;
    return true;
}

int CLockHolder::StaleSeconds() {
    // A minute: a holder refreshes every few seconds, a client may show file
    // times cached for up to about 20 s, and the machines' clocks may differ
    // by some seconds more; a dead holder still blocks for no longer than a
    // user would wait for a slow server.
    static const int seconds = [] {
        const char* text = std::getenv("HALVO_LOCK_STALE_SECONDS");
        const int set = text ? std::atoi(text) : 0;
        return set >= 3 ? set : 60;
    }();
    return seconds;
}

int CLockHolder::RefreshMs() {
    return StaleSeconds() * 1000 / 12;
}

QString CLockHolder::HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return QStringLiteral("localhost");
    return QString::fromLocal8Bit(name);
}

QByteArray CLockHolder::BootId() {
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray read = file.read(64).trimmed();
        read.replace('\t', ' ');
        return read;
    }();
    return id;
}

bool CLockHolder::ProcessAlive(long long pid) {
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that ended but was not yet waited for holds nothing.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.read(512);
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text[close + 2] != 'Z';
}

bool CLockHolder::IsGone(bool known, const QString& host, const QByteArray& bootId, long long pid,
                         long long ageSeconds) {
    if (known && host == HostName()) {
        // The same name on another boot: the machine restarted since.
        if (!bootId.isEmpty() && !BootId().isEmpty() && !BootId().startsWith(bootId))
            return true;
        return !ProcessAlive(pid);
    }
    return ageSeconds > StaleSeconds();
}
