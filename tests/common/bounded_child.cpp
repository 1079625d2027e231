/*
 * Forks, runs the callable in the child and polls for its end every 10 ms, so that the parent gets
 * control back even when the child blocks.
 */
#include "common/bounded_child.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

int RunInBoundedChild(const std::function<int()>& run, int limitMs) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -2;
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice.
    if (pid == 0)
        ::_exit(run() & 0xff);
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        if (waited >= limitMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::usleep(10 * 1000);
    }
}
