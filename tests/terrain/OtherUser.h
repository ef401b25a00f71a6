// Runs a check in a child process as a user without privileges (nobody), so
// that file permissions bind even when the tests run as root. The child's
// exit status is the check's result; a child that dies of a signal (a crash,
// or the alarm that ends a hang) gives 128 + the signal.
#pragma once

#include <cstdio>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OtherUser
{
constexpr uid_t Nobody = 65534;
constexpr int CouldNotDrop = 125;

inline int Run(const std::function<int()>& check, unsigned timeoutSeconds = 60)
{
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    return -1;
  if (pid == 0)
  {
    ::alarm(timeoutSeconds);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                             ::setresuid(Nobody, Nobody, Nobody) != 0))
      ::_exit(CouldNotDrop);
    const int result = check();
    std::fflush(nullptr);
    ::_exit(result);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace OtherUser
