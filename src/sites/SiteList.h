// CSiteList: the named sites of a site list file, read once when the object
// is made and then only counted and handed out by position in file order.
// A site is a name line "[name]" followed directly by a key line holding one of
// dec=, deg=, loc= or ngr= and a location in that notation; positions are WGS84
// degrees. A file that cannot be opened gives an empty list (GetCount() 0).
// A site whose key line is missing or unreadable keeps its place, but its
// location is invalid and its latitude and longitude are NaN.
#pragma once

#include "sites/List.h"

#include <iosfwd>
#include <string>

class CSiteList
{
public:
  explicit CSiteList(const std::string& fileName);
  // The same reading over text already in hand; fileName is only kept.
  CSiteList(const std::string& fileName, std::istream& content);
  virtual ~CSiteList();
  CSiteList(const CSiteList&) = delete;
  CSiteList& operator=(const CSiteList&) = delete;

  const std::string& GetFileName() const { return FileName; }
  // Reads the file again, from scratch (after sites were added to it).
  void Reload();

  int GetCount() const;
  // A copy of the site at the 0-based index; a negative index gives the first.
  CPoint GetPoint(int index) const;

private:
  void Load(std::istream& file);

  std::string FileName;
  ListClass Points;
  int Count = 0;
};
