// Runs the built vorlane-cli as a user would, for the end-to-end tests:
// arguments already shell-quoted, standard input from a text, in a folder
// (the sample data unless told). Needs VORLANE_CLI and VORLANE_DATA_DIR.
#pragma once

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace CliRun
{
inline const std::string Cli = VORLANE_CLI;
inline const std::string DataDir = VORLANE_DATA_DIR;

struct CRun
{
  int Status = -1; // exit status, -1 when the tool did not exit normally
  std::string Out;
  std::string Err;
};

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline CRun RunCli(const std::string& arguments, const std::string& input = "",
                   const std::string& folder = DataDir, const std::string& program = Cli)
{
  const CScratchFolder scratch("vorlane-cli");
  const std::string inPath = scratch.Write("in", input);
  const std::string errPath = scratch.Path("err");
  const std::string command = "cd '" + folder + "' && '" + program + "' " + arguments + " < '" +
                              inPath + "' 2> '" + errPath + "'";
  CRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return run;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    run.Out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Err = ReadFile(errPath);
  return run;
}

// The lines of a text, each without its line end; an unended last line is dropped.
inline std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  return lines;
}

// A run refused: its exit status and a part of what it says why.
struct CRefusal
{
  std::string Arguments;
  int Status;
  const char* MessagePart;
};

// Each run ends with its status, says its message and prints no result.
inline void ExpectRefusals(std::span<const CRefusal> cases)
{
  for (const CRefusal& c : cases)
  {
    const CRun run = RunCli(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.MessagePart), std::string::npos) << c.Arguments << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << c.Arguments;
  }
}
} // namespace CliRun
