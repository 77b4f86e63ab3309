// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OtherUser.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a function in a forked child that has given up root, and brings its text back through a
// pipe. Changes the function makes to memory stay in the child; only the returned string and
// effects such as files reach the caller.
bool canRunAsOtherUser()
{
    return geteuid() == 0;
}

std::string runAsOtherUser(const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return "<no fork>";
    }
    if (child == 0) {
        close(channel[0]);
        std::string result;
        // Groups go first and the user last, since without root the process could no longer change
        // its groups. Setting the real, effective and saved ids leaves no way back to root.
        if (setgroups(0, nullptr) != 0 || setresgid(OtherUserId, OtherUserId, OtherUserId) != 0
            || setresuid(OtherUserId, OtherUserId, OtherUserId) != 0)
            result = "<cannot switch users>";
        else
            result = work();
        const char* data = result.data();
        std::size_t left = result.size();
        // write() may take only part of the data, so the rest is offered again.
        while (left > 0) {
            const ssize_t put = write(channel[1], data, left);
            if (put <= 0)
                break;
            data += put;
            left -= static_cast<std::size_t>(put);
        }
        _exit(0); // no destructors, no atexit: the parent owns all of that
    }
    // While the parent held this end open, read() would never report the end of the data.
    close(channel[1]);
    std::string result;
    char buffer[512];
    // The pipe is emptied before waitpid(): a child with more text than the pipe holds would block
    // in write() and never exit.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed may have sent part of its text, which is dropped here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child did not finish>";
    return result;
}

std::string plantLinkAsOtherUser(const std::string& target, const std::string& link)
{
    return runAsOtherUser([&]() -> std::string {
        if (symlink(target.c_str(), link.c_str()) != 0)
            return std::string("<symlink: ") + std::strerror(errno) + ">";
        return {};
    });
}
