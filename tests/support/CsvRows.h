// The rows of a comma-separated test file (such as the Ordnance Survey's
// OSTN15 test files): the header line dropped, line-end CRs and empty lines
// ignored, each row split at its commas.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> ReadCsvRows(const std::string& path)
{
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');)
      fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}
