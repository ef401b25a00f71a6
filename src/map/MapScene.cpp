/*
 * Converts between layer sets and the names in MapLayerTable. AtStart takes the rows marked
 * AtStart, Names joins a set's names in table order, and ParseMapLayers builds a set from a
 * comma-separated list, stopping at the first name not in the table.
 */
#include "map/MapScene.h"

CMapLayers CMapLayers::AtStart()
{
  CMapLayers layers;
  for (const CMapLayerRow& row : MapLayerTable)
    layers.Set(row.Layer, row.AtStart);
  return layers;
}

std::string CMapLayers::Names() const
{
  std::string names;
  for (const CMapLayerRow& row : MapLayerTable)
    if (Has(row.Layer))
      names += (names.empty() ? "" : ",") + std::string(row.Name);
  return names;
}

std::optional<CMapLayers> ParseMapLayers(std::string_view list, std::string& reason)
{
  CMapLayers layers;
  while (true) {
    // An empty list, or a leading, trailing or doubled comma, gives an empty name and fails.
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    const CMapLayerRow* found = nullptr;
    for (const CMapLayerRow& row : MapLayerTable)
      if (name == row.Name)
        found = &row;
    if (!found) {
      reason = name.empty() ? "an empty layer name" : "no layer is called \"" + std::string(name) + "\"";
      // Online and longpath are the rows off at start, so adding them completes the list of valid
      // names.
      reason += " (layers: " + CMapLayers::AtStart().Names() + ",online,longpath)";
      return std::nullopt;
    }
    layers.Set(found->Layer, true);
    if (comma == std::string_view::npos)
      return layers;
    list.remove_prefix(comma + 1);
  }
}
