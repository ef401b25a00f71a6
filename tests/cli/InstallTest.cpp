#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace CliRun;

namespace
{
// Installed under a prefix the build was not configured with (as
// "cmake --install build --prefix DIR" does) and run from an unrelated
// folder, vorlane-cli still finds the OSTN15 grid in DIR/share/vorlane.
TEST(CliInstall, InstalledProgramFindsItsGridUnderItsOwnPrefix)
{
  const CScratchFolder prefix("vorlane-prefix");
  const CScratchFolder work("vorlane-work");
  for (const std::string component : {"cli", "data"})
  {
    const std::string command = "'" VORLANE_CMAKE "' --install '" VORLANE_BUILD_DIR
                                "' --component " + component + " --prefix '" + prefix.Dir() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string program = prefix.Path(VORLANE_INSTALL_BINDIR "/vorlane-cli");
  const std::string arguments = "--datum ostn15 --ngr-digits 10 --fields ngr,datum '51.5 N 1.25 W'";

  const CRun installed = RunCli(arguments, "", work.Dir(), program);
  EXPECT_EQ(installed.Status, 0) << installed.Err;
  EXPECT_EQ(installed.Err, "");
  // The same grid reference as the build tree's program gives with the shipped grid.
  const CRun built = RunCli(arguments);
  ASSERT_EQ(built.Status, 0) << built.Err;
  EXPECT_EQ(installed.Out, built.Out);
  EXPECT_NE(installed.Out.find("\tostn15"), std::string::npos) << installed.Out;
  // and not the Helmert one.
  const CRun helmert = RunCli("--ngr-digits 10 --fields ngr '51.5 N 1.25 W'", "", work.Dir(), program);
  EXPECT_EQ(installed.Out.find(helmert.Out.substr(0, helmert.Out.find('\n'))), std::string::npos)
      << installed.Out << helmert.Out;
}
} // namespace
