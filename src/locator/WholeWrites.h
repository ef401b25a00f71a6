// Writing a whole buffer to a file descriptor: write(2) may take less than
// asked, or be interrupted, and each caller would otherwise loop on its own.
// False when a write fails (errno then says why) or takes nothing.
#pragma once

#include <string_view>

bool WriteWhole(int fd, std::string_view bytes);
