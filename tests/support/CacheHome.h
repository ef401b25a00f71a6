// CCacheHome: the caches of this process (and of programs it starts) kept in
// a fresh scratch folder for one test, or nowhere: XDG_CACHE_HOME and HOME
// set or unset as asked, both put back as they were when the object goes.
#pragma once

#include "support/ScratchFolder.h"

#include <optional>
#include <string>

#include <stdlib.h>

class CCacheHome : public CScratchFolder
{
public:
  enum class EKind
  {
    Scratch, // XDG_CACHE_HOME is the scratch folder
    None,    // neither XDG_CACHE_HOME nor HOME is set
  };

  explicit CCacheHome(EKind kind = EKind::Scratch)
    : CScratchFolder("vorlane-cache-home"), Xdg(Get("XDG_CACHE_HOME")), Home(Get("HOME"))
  {
    if (kind == EKind::Scratch)
      ::setenv("XDG_CACHE_HOME", Dir().c_str(), 1);
    else
    {
      ::unsetenv("XDG_CACHE_HOME");
      ::unsetenv("HOME");
    }
  }
  ~CCacheHome()
  {
    Put("XDG_CACHE_HOME", Xdg);
    Put("HOME", Home);
  }
  CCacheHome(const CCacheHome&) = delete;
  CCacheHome& operator=(const CCacheHome&) = delete;

  // Sets one variable, or with nullopt unsets it.
  static void Put(const char* name, const std::optional<std::string>& value)
  {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }

private:
  static std::optional<std::string> Get(const char* name)
  {
    const char* value = ::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  std::optional<std::string> Xdg;
  std::optional<std::string> Home;
};
