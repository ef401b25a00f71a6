// Files the window tests put in a window's folder: any text, and a GTOPO30
// tile of one height everywhere.
#pragma once

#include <QString>

#include <cstdint>
#include <fstream>
#include <string>

inline void WriteFile(const QString& path, const std::string& text)
{
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// 1-degree grid over the UKMAP tile, every point at `height` metres.
inline void WriteUniformTile(const QString& dir, int height, const std::string& noData = "-9999")
{
  constexpr int Rows = 14;
  constexpr int Cols = 18;
  WriteFile(dir + "/UKMAP.HDR", "NROWS 14\nNCOLS 18\nTOTALROWBYTES 36\nNODATA " + noData +
                                    "\nULXMAP -11.5\nULYMAP 61.5\nXDIM 1\nYDIM 1\n");
  std::string grid;
  const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(height));
  for (int i = 0; i < Rows * Cols; ++i)
  {
    grid += static_cast<char>(value >> 8);
    grid += static_cast<char>(value & 0xFF);
  }
  WriteFile(dir + "/UKMAP.DEM", grid);
}
