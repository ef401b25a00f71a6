/*
 * Merges the sites of an outside file into a site list file and reports the outcome. ImportSites
 * reads the file and collects the names already in the list. It then sorts each incoming site into
 * refused, duplicate or added, and appends the added ones as site-file records. The list is
 * replaced only after its old bytes are copied to the backup name, and each failure after reading
 * returns with Added at 0. ImportSummary turns the resulting CSiteImport into text for the user.
 */
#include "sites/SiteImport.h"

#include "sites/SiteList.h"
#include "sites/SiteWriter.h"
#include "terrain/TileFile.h"

#include <sstream>
#include <unordered_set>

namespace
{
// Names listed in full in the summary; the rest are counted.
constexpr std::size_t SummaryMaxNames = 10;

// Up to SummaryMaxNames entries joined by commas; 13 names give the first 10 followed by " and 3
// more".
std::string NameList(const std::vector<std::string>& names)
{
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < SummaryMaxNames; ++i)
    text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > SummaryMaxNames)
    text += " and " + std::to_string(names.size() - SummaryMaxNames) + " more";
  return text;
}
} // namespace

CSiteImport ImportSites(const std::string& listPath, const std::string& importPath,
                        const CSiteNotationReader& notation)
{
  CSiteImport import;
  const CSiteFileRead read = ReadSiteFile(importPath, notation);
  if (!read.Read)
  {
    import.Error = importPath + ": " + read.Error;
    return import;
  }
  import.FileSkipped = SkippedSummary(read);
  import.Truncated = read.Truncated;

  std::string old;
  // A missing list is no error: old stays empty, no backup is written, and the list is created by
  // the final replace.
  const bool hadList = CheckTileFile(listPath) != ETileFileKind::Missing;
  if (hadList)
    if (std::string error; !ReadSiteFileBytes(listPath, old, error))
    {
      import.Error = listPath + ": " + error;
      return import;
    }

  std::unordered_set<std::string> names;
  {
    std::istringstream content(old);
    const CSiteList list(listPath, content);
    for (int i = 0; i < list.GetCount(); ++i)
      names.insert(list.GetPoint(i).GetName());
  }

  std::string added;
  for (const CPoint& site : read.Sites)
  {
    const std::string name = site.GetName();
    // Checks run in this order, so a name already listed but lacking a valid position counts as
    // refused; inserting into names also catches repeats within the imported file itself.
    if (!CLocator(site.GetLatitude(), site.GetLongitude()).IsValid())
      import.Refused.push_back(name + ": no valid position");
    else if (std::string problem = SiteFileNameProblem(name); !problem.empty())
      import.Refused.push_back(name + ": " + problem);
    else if (!names.insert(name).second)
      import.Duplicates.push_back(name);
    else
    {
      added += SiteFileRecord(name, site.GetLatitude(), site.GetLongitude());
      ++import.Added;
    }
  }
  // With nothing added neither file is written, yet Done is true so the summary still lists the
  // skips.
  if (import.Added == 0)
  {
    import.Done = true;
    return import;
  }

  std::string error;
  // The copy is made first: should it fail, the list is still the old one.
  if (hadList && !ReplaceFile(listPath + SiteBackupSuffix, old, error))
  {
    import.Error = listPath + SiteBackupSuffix + ": " + error;
    import.Added = 0;
    return import;
  }
  std::string text = old;
  // Keeps a last line that lacks its newline from running into the first new name line.
  if (!text.empty() && text.back() != '\n')
    text += '\n';
  text += added;
  if (!ReplaceFile(listPath, text, error))
  {
    import.Error = listPath + ": " + error;
    import.Added = 0;
    return import;
  }
  import.Done = true;
  return import;
}

std::string ImportSummary(const CSiteImport& import)
{
  if (!import.Done)
    return "No sites added. " + import.Error;
  std::string text = std::to_string(import.Added) + (import.Added == 1 ? " site" : " sites") +
                     " added.";
  if (!import.Duplicates.empty())
    text += "\nSkipped as duplicates: " + NameList(import.Duplicates) + ".";
  if (!import.Refused.empty())
    text += "\nSkipped: " + NameList(import.Refused) + ".";
  if (!import.FileSkipped.empty())
    text += "\n" + import.FileSkipped + ".";
  if (import.Truncated)
    text += "\nOnly the first " + std::to_string(SiteFileMaxSites) + " sites of the file were read.";
  return text;
}
