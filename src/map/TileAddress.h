// The online tile address: a template the user types, with {z}, {x} and {y}
// and no other field, over http or https. Checking it is plain text work, so
// the window's Options dialog and the tile source share this one rule.
// CheckTileTemplate reports why a template cannot be used as a value.
#pragma once

#include <optional>
#include <string>

inline constexpr std::size_t MaxTileTemplateLength = 2000; // characters

// Nothing when the template can be used; else why not.
std::optional<std::string> CheckTileTemplate(const std::string& urlTemplate);
// The address of one tile: the template's three fields replaced, nothing else.
std::string TileAddress(const std::string& urlTemplate, int z, int x, int y);
// The server's name of a usable template, without its port or an IPv6 address's brackets.
std::string TileHost(const std::string& urlTemplate);
