/*
 * Forwards each CGTOPO30 operation to the tile catalogue built from the directory, or to the
 * reader that shares that catalogue; the wrapper keeps no state of its own.
 */
#include "terrain/GTOPO30.h"

CGTOPO30::CGTOPO30(const std::string& directory)
  : Catalogue(std::make_shared<const CGtopo30Catalogue>(directory)),
    Reader(Catalogue, CGridFileReads())
{
}

CGTOPO30::~CGTOPO30() = default;

std::string CGTOPO30::TileFileName(int index, const std::string& extension) const
{
  return Catalogue->Directory() + "/" + TileCatalogue[index].Name + extension;
}

int CGTOPO30::FindTile(double latitude, double longitude) const
{
  return Catalogue->FindTile(latitude, longitude);
}

bool CGTOPO30::ReadHeader(const std::string& path)
{
  return Reader.ReadHeader(path);
}

void CGTOPO30::NormalisePosition(double& latitude, double& longitude)
{
  NormaliseTerrainPosition(latitude, longitude);
}

int CGTOPO30::LookupGridPoint(double& latitude, double& longitude)
{
  return Reader.LookupGridPoint(latitude, longitude);
}

int CGTOPO30::ReadGridPoint(double& latitude, double& longitude)
{
  return Reader.ReadGridPoint(latitude, longitude);
}

int CGTOPO30::GetHeight(double latitude, double longitude, bool interpolate)
{
  // Only the bare value leaves, so land, sea and none are told apart by the number alone.
  return Reader.GetHeight(latitude, longitude, interpolate).Value;
}
