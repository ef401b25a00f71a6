// A scratch folder per fuzzer process, where each input is written out as the
// file the unit under test opens. Reused across inputs: only the files change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

class CFuzzFolder
{
public:
  explicit CFuzzFolder(const char* prefix)
  {
    std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    Path = pattern;
  }
  ~CFuzzFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  CFuzzFolder(const CFuzzFolder&) = delete;
  CFuzzFolder& operator=(const CFuzzFolder&) = delete;

  const std::string& Dir() const { return Path; }
  std::string File(const std::string& name) const { return Path + "/" + name; }

  // Aborts on failure: an input that was never written proves nothing.
  std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
  {
    const std::string path = File(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size != 0 && std::fwrite(data, 1, size, file) != size))
      std::abort();
    std::fclose(file);
    return path;
  }

private:
  std::string Path;
};

// A broken promise of the unit under test: stops the fuzzer with a report.
#define FUZZ_CHECK(condition)                                                     \
  do                                                                              \
  {                                                                               \
    if (!(condition))                                                             \
    {                                                                             \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
