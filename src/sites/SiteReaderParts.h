// The readers behind ReadSiteBytes, one per kind of parsing; each appends
// to read.Sites and counts what it skips, and stops at SiteFileMaxSites.
#pragma once

#include "sites/SiteReader.h"

// GPX, KML and GeoJSON through GDAL's vector drivers, from memory.
void ReadOgrSites(std::string_view bytes, ESiteFormat format, CSiteFileRead& read);
void ReadCsvSites(std::string_view bytes, const CSiteNotationReader& notation, CSiteFileRead& read);
// A usable position: finite and within the ranges of latitude and longitude.
bool IsSitePosition(double latitude, double longitude);
