/*
 * Imports and exports the site list kept at ListPath. The view supplies the file choosers and
 * shows each result as a message flagged as a problem or not. Import parses coordinates through
 * the reader from WindowNotationReader. Export reads the list, writes it in the chosen format,
 * replaces the target file and reports how many sites it wrote and which it skipped.
 */
#include "app/SiteFilesLogic.h"

#include "convert/Conversion.h"
#include "sites/SiteImport.h"
#include "sites/SiteWriter.h"

#include <memory>
#include <utility>

namespace
{
// Names listed in full in a message; the rest are counted.
constexpr std::size_t MessageMaxNames = 10;
} // namespace

CSiteNotationReader WindowNotationReader()
{
  // The shared_ptr lets every copy of the returned function use the same reader.
  auto reader = std::make_shared<CLocationReader>(std::nullopt);
  return [reader](std::string_view text, double& latitude, double& longitude) {
    CLocator location;
    std::string error;
    // Text the reader rejects gives false, and the reader's error text is dropped.
    if (!reader->Read(text, location, error))
      return false;
    latitude = location.GetLatitude();
    longitude = location.GetLongitude();
    return true;
  };
}

CSiteFilesLogic::CSiteFilesLogic(CSiteFilesView& view, std::string listPath)
    : View(view), ListPath(std::move(listPath))
{
}

void CSiteFilesLogic::ImportClick()
{
  const std::string path = View.ChooseImportFile();
  if (!path.empty())
    ImportFrom(path);
}

void CSiteFilesLogic::ExportClick()
{
  ESiteFormat format = ESiteFormat::Gpx;
  const std::string path = View.ChooseExportFile(format);
  if (!path.empty())
    ExportTo(path, format);
}

void CSiteFilesLogic::ImportFrom(const std::string& path)
{
  const CSiteImport import = ImportSites(ListPath, path, WindowNotationReader());
  // The view is told only when the list actually gained sites.
  if (import.Added > 0)
    View.SitesAdded();
  // The summary is flagged as a problem whenever the import was not Done.
  View.ShowSiteFilesMessage(ImportSummary(import), !import.Done);
}

void CSiteFilesLogic::ExportTo(std::string path, ESiteFormat filterFormat)
{
  // The format comes from the file name; when the name gives none, the chooser's filter format is
  // used and its extension is appended.
  std::optional<ESiteFormat> format = SiteFormatOfName(path);
  if (!format)
  {
    format = filterFormat;
    path += SiteFormatExtension(filterFormat);
  }
  const CSiteFileRead read = ReadSiteFile(ListPath);
  if (!read.Read)
  {
    View.ShowSiteFilesMessage("No sites written. " + ListPath + ": " + read.Error, true);
    return;
  }
  const CSiteWrite write = WriteSites(read.Sites, *format);
  std::string error;
  // Writing zero sites counts as a failure, and because of the short-circuit ReplaceFile is never
  // called then, so the existing file is left as it was.
  if (write.Written == 0 || !ReplaceFile(path, write.Text, error))
  {
    View.ShowSiteFilesMessage(
        "No sites written. " + (write.Written == 0 ? "None of the sites can be written as " +
                                                         std::string(SiteFormatName(*format))
                                                   : path + ": " + error),
        true);
    return;
  }
  std::string text = std::to_string(write.Written) + (write.Written == 1 ? " site" : " sites") +
                     " written to " + path + ".";
  if (!write.Skipped.empty())
  {
    text += "\nNot written: ";
    // At most MessageMaxNames names are listed, joined by "; ": with 13 skipped sites, 10 names
    // appear followed by " and 3 more".
    for (std::size_t i = 0; i < write.Skipped.size() && i < MessageMaxNames; ++i)
      text += (i == 0 ? "" : "; ") + write.Skipped[i];
    if (write.Skipped.size() > MessageMaxNames)
      text += " and " + std::to_string(write.Skipped.size() - MessageMaxNames) + " more";
    text += ".";
  }
  View.ShowSiteFilesMessage(text, false);
}
