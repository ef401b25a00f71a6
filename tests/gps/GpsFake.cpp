#include "GpsFake.h"

#include "RotatorServers.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;
constexpr auto StartLimit = 15s;
constexpr auto RetryPause = 50ms;
constexpr auto StopLimit = 3s;

bool Listens(int port)
{
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}
} // namespace

bool HaveGpsFake() { return std::string(VORLANE_GPSFAKE).size() > 0; }

CGpsFake::CGpsFake(const std::string& log, double cycleSeconds)
{
  if (!HaveGpsFake())
  {
    Problem = "gpsfake not found (Debian packages gpsd and gpsd-clients; run tools/setup.sh)";
    return;
  }
  const int port = FreePort();
  const std::string portText = std::to_string(port);
  const std::string cycle = std::to_string(cycleSeconds);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0)
  {
    Problem = "cannot start gpsfake";
    return;
  }
  if (child == 0)
  {
    setsid(); // its gpsd in the same group, stopped with it
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(VORLANE_GPSFAKE, "gpsfake", "-1", "-q", "-P", portText.c_str(), "-c", cycle.c_str(),
          log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Pid = child;
  ListenPort = port;
  const auto deadline = std::chrono::steady_clock::now() + StartLimit;
  while (std::chrono::steady_clock::now() < deadline)
  {
    int status = 0;
    if (waitpid(Pid, &status, WNOHANG) == Pid)
    {
      Pid = -1;
      Problem = "gpsfake exited at once on port " + portText;
      return;
    }
    if (Listens(port))
      return;
    std::this_thread::sleep_for(RetryPause);
  }
  Problem = "gpsd did not listen on port " + portText;
  Stop();
}

CGpsFake::~CGpsFake() { Stop(); }

void CGpsFake::Stop()
{
  if (Pid <= 0)
    return;
  kill(-Pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + StopLimit;
  int status = 0;
  while (waitpid(Pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(RetryPause);
  kill(-Pid, SIGKILL);
  waitpid(Pid, &status, 0);
  Pid = -1;
}
