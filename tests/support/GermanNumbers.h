// CGermanNumbers: for the life of the object the C library writes and reads
// numbers as a German user's session has them (LC_ALL de_DE.UTF-8: "," as
// the decimal point), as QApplication sets it from LANG. The locale is
// compiled with localedef into a scratch folder named by LOCPATH, so no
// installed locale is needed. Available() is false, with the reason, only
// when localedef is missing; a locale that cannot be made or does not change
// the decimal point throws std::runtime_error, which fails the test.
// The locale and LOCPATH are put back when the object goes.
#pragma once

#include "support/ScratchFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <sys/wait.h>

class CGermanNumbers
{
public:
  CGermanNumbers() : Scratch("vorlane-locale")
  {
    if (std::system("command -v localedef >/dev/null 2>&1") != 0)
    {
      Reason = "localedef is not installed";
      return;
    }
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + Scratch.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
    // localedef exits 1 when it only warns; the locale is there all the same.
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
      throw std::runtime_error("localedef could not make de_DE.UTF-8");
    if (const char* old = std::getenv("LOCPATH"))
      PreviousLocPath = old;
    PreviousLocale = std::setlocale(LC_ALL, nullptr);
    setenv("LOCPATH", Scratch.Dir().c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
      Restore();
      throw std::runtime_error("setlocale(LC_ALL, \"de_DE.UTF-8\") failed with LOCPATH set");
    }
    Active = true;
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    if (std::string(text) != "1,5")
    {
      Restore();
      throw std::runtime_error("de_DE.UTF-8 left the decimal point as it was");
    }
  }
  ~CGermanNumbers() { Restore(); }
  CGermanNumbers(const CGermanNumbers&) = delete;
  CGermanNumbers& operator=(const CGermanNumbers&) = delete;

  bool Available() const { return Active; }
  const std::string& WhyNot() const { return Reason; }

private:
  void Restore()
  {
    if (PreviousLocale.empty())
      return;
    std::setlocale(LC_ALL, PreviousLocale.c_str());
    if (PreviousLocPath)
      setenv("LOCPATH", PreviousLocPath->c_str(), 1);
    else
      unsetenv("LOCPATH");
    PreviousLocale.clear();
    Active = false;
  }

  CScratchFolder Scratch;
  std::string Reason;
  std::string PreviousLocale;
  std::optional<std::string> PreviousLocPath;
  bool Active = false;
};
