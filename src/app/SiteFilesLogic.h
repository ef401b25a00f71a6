// The "Sites" menu without any toolkit: Import sites... adds a file's sites
// (any format SiteReader.h reads) to the site list file, through
// ImportSites' new-file-and-rename with a .bak of the old list; Export
// sites... writes the list in the format the chosen file's extension names,
// or else the format the file dialog's filter chose (its extension is then
// added). Both say what they did, or why not, in one message; nothing here
// fails by exception.
#pragma once

#include "sites/SiteFormats.h"
#include "sites/SiteReader.h"

#include <string>

class CSiteFilesView
{
public:
  virtual ~CSiteFilesView() = default;
  // The file to read sites from; empty when the user cancelled.
  virtual std::string ChooseImportFile() = 0;
  // The file to write to, with format set to the filter chosen; empty when cancelled.
  virtual std::string ChooseExportFile(ESiteFormat& format) = 0;
  // What was done; failed when nothing was.
  virtual void ShowSiteFilesMessage(const std::string& text, bool failed) = 0;
  // Sites were added at the end of the list file.
  virtual void SitesAdded() = 0;
};

// The file dialogs' filters, one per format, in this order.
struct CSiteFileFilter
{
  ESiteFormat Format;
  const char* Text;
};
inline constexpr CSiteFileFilter SiteExportFilters[] = {
    {ESiteFormat::Gpx, "GPX (*.gpx)"},
    {ESiteFormat::Kml, "KML (*.kml)"},
    {ESiteFormat::GeoJson, "GeoJSON (*.geojson *.json)"},
    {ESiteFormat::Csv, "CSV (*.csv)"},
    {ESiteFormat::SiteFile, "Site list (*.dat)"},
};
inline constexpr const char* SiteImportFilter =
    "Site files (*.gpx *.kml *.geojson *.json *.csv *.dat);;All files (*)";

class CSiteFilesLogic
{
public:
  // listPath: the site list file the window shows (sites.dat).
  CSiteFilesLogic(CSiteFilesView& view, std::string listPath);

  void ImportClick();
  void ExportClick();
  // The work of each once the file is chosen.
  void ImportFrom(const std::string& path);
  void ExportTo(std::string path, ESiteFormat filterFormat);

private:
  CSiteFilesView& View;
  std::string ListPath;
};

// A CSV location column read as the window's input is read, by its shape.
CSiteNotationReader WindowNotationReader();
