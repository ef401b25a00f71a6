// Fine tiles made on the fly for the tests: SRTM .hgt files written byte by
// byte (big-endian int16, as SRTM ships them) and GeoTIFFs written by GDAL.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

namespace FineTiles
{

constexpr int SrtmVoid = -32768;

// An SRTM tile of size posts a side whose south-west post is at (south, west);
// height(lat, lon) gives each post's value.
inline void WriteHgt(const std::string& path, int size, int south, int west,
                     const std::function<int(double, double)>& height)
{
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(size) * size * 2);
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
    {
      const double lat = south + 1.0 - static_cast<double>(r) / (size - 1);
      const double lon = west + static_cast<double>(c) / (size - 1);
      const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(height(lat, lon)));
      bytes.push_back(static_cast<unsigned char>(v >> 8));
      bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    }
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct CGeoTiff
{
  int Cols = 2;
  int Rows = 2;
  int Bands = 1;
  GDALDataType Type = GDT_Float32;
  double GeoTransform[6] = {0.0, 1.0, 0.0, 1.0, 0.0, -1.0};
  int Epsg = 4326; // 0: no coordinate system at all
  bool HasNoData = false;
  double NoData = 0.0;
};

// Writes the GeoTIFF; value(row, col) gives each pixel of every band.
inline bool WriteGeoTiff(const std::string& path, const CGeoTiff& tiff,
                         const std::function<double(int, int)>& value)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  GDALDatasetH ds =
    GDALCreate(driver, path.c_str(), tiff.Cols, tiff.Rows, tiff.Bands, tiff.Type, nullptr);
  if (ds == nullptr)
    return false;
  GDALSetGeoTransform(ds, const_cast<double*>(tiff.GeoTransform));
  if (tiff.Epsg != 0)
  {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, tiff.Epsg);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
  }
  std::vector<double> pixels(static_cast<std::size_t>(tiff.Cols) * tiff.Rows);
  for (int r = 0; r < tiff.Rows; ++r)
    for (int c = 0; c < tiff.Cols; ++c)
      pixels[static_cast<std::size_t>(r) * tiff.Cols + c] = value(r, c);
  bool ok = true;
  for (int b = 1; b <= tiff.Bands; ++b)
  {
    GDALRasterBandH band = GDALGetRasterBand(ds, b);
    if (tiff.HasNoData)
      GDALSetRasterNoDataValue(band, tiff.NoData);
    ok = ok && GDALRasterIO(band, GF_Write, 0, 0, tiff.Cols, tiff.Rows, pixels.data(), tiff.Cols,
                            tiff.Rows, GDT_Float64, 0, 0) == CE_None;
  }
  GDALClose(ds);
  return ok;
}

// Copies a file out of a zip archive (or any path GDAL's virtual files read).
inline bool CopyVirtualFile(const std::string& from, const std::string& to)
{
  GDALAllRegister();
  VSILFILE* in = VSIFOpenL(from.c_str(), "rb");
  if (in == nullptr)
    return false;
  std::ofstream out(to, std::ios::binary);
  char buffer[1 << 16];
  std::size_t got;
  while ((got = VSIFReadL(buffer, 1, sizeof buffer, in)) > 0)
    out.write(buffer, static_cast<std::streamsize>(got));
  VSIFCloseL(in);
  return static_cast<bool>(out);
}

} // namespace FineTiles
