// Adds the sites of a file in any readable format to a site list file
// (sites.dat), which must stay readable and whole whatever happens: the new
// list is written to a new file and renamed over the old one, the old one is
// kept as its name plus ".bak", and on any failure the list file is left
// exactly as it was. Sites whose name is already in the list (or earlier in
// the file) are skipped as duplicates; names the list file cannot hold
// (too long, "]", control characters, not UTF-8) are skipped with the reason.
// Failures are values: Error says why nothing was added.
#pragma once

#include "sites/SiteReader.h"

#include <string>
#include <vector>

inline const std::string SiteBackupSuffix = ".bak";

struct CSiteImport
{
  bool Done = false;  // false: Error says why, and the list file is untouched
  std::string Error;
  std::size_t Added = 0;
  std::vector<std::string> Duplicates; // names
  std::vector<std::string> Refused;    // "name: reason"
  std::string FileSkipped;             // records of the file that gave no site
  bool Truncated = false;              // the file held more sites than are read
};

CSiteImport ImportSites(const std::string& listPath, const std::string& importPath,
                        const CSiteNotationReader& notation = {});

// What the import did, in a few lines for the user.
std::string ImportSummary(const CSiteImport& import);
