/*
 * Loops write(2) over the unwritten tail, retrying on EINTR and returning false on any other
 * failure or a zero-byte write.
 */
#include "locator/WholeWrites.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

bool WriteWhole(int fd, std::string_view bytes)
{
  std::size_t done = 0;
  while (done < bytes.size())
  {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}
