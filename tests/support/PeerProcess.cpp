#include "support/PeerProcess.h"

#include <arpa/inet.h>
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
constexpr auto StopLimit = 3s; // then it is killed
constexpr auto RetryPause = 20ms;

sockaddr_in Loopback(int port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}
} // namespace

int FreePort()
{
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  close(fd);
  return ntohs(bound.sin_port);
}

bool AcceptsConnections(int port)
{
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

bool CPeerProcess::Start(const std::string& program, const std::vector<std::string>& arguments, int port,
                         std::chrono::milliseconds limit, bool ownGroup)
{
  Stop();
  const std::string name = program.substr(program.rfind('/') + 1);
  const std::string portText = std::to_string(port);
  // Made before the fork: the child only calls what is safe there.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0)
  {
    Problem = "cannot start " + name;
    return false;
  }
  if (child == 0)
  {
    if (ownGroup)
      setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Pid = child;
  OwnGroup = ownGroup;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline)
  {
    int status = 0;
    if (waitpid(Pid, &status, WNOHANG) == Pid)
    {
      Pid = -1;
      Problem = name + " exited at once on port " + portText;
      return false;
    }
    if (AcceptsConnections(port))
      return true;
    std::this_thread::sleep_for(RetryPause);
  }
  Stop();
  Problem = name + " did not accept connections on port " + portText;
  return false;
}

void CPeerProcess::Stop()
{
  if (Pid <= 0)
    return;
  // A group's other members may outlive its leader: they are killed too.
  const pid_t target = OwnGroup ? -Pid : Pid;
  kill(target, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + StopLimit;
  int status = 0;
  bool ended = false;
  while (!(ended = waitpid(Pid, &status, WNOHANG) == Pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(RetryPause);
  if (OwnGroup || !ended)
    kill(target, SIGKILL);
  if (!ended)
    waitpid(Pid, &status, 0);
  Pid = -1;
}
