// Turns the bytes of one raster map tile, as a server or an MBTiles file
// gives them, into an image the map can draw: PNG, JPEG, or WebP when Qt has
// a plugin for it, at most MaxMapTileSourcePx pixels a side (a 512-pixel
// "retina" tile is halved to 256). The bytes are hostile: anything else, a
// bigger picture or a damaged one gives nullopt and the reason.
#pragma once

#include <QImage>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A tile's bytes past this are refused before decoding, in bytes.
inline constexpr std::size_t MaxMapTileBytes = std::size_t{1} << 20;
// The largest tile picture taken, in pixels a side.
inline constexpr int MaxMapTileSourcePx = 512;

std::optional<QImage> DecodeMapTile(std::string_view bytes, std::string& reason);
