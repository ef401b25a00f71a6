// How the map looks: colours, pen widths (pixels) and the label font, named
// once for the renderer and for the tests that probe its pixels.
#pragma once

#include <QColor>

inline const QColor MapSeaColour{0xaa, 0xd3, 0xdf};
inline const QColor MapLandColour{0xf2, 0xef, 0xe9};
inline const QColor MapCoastColour{0x4a, 0x7f, 0x9e};
inline const QColor MapBorderColour{0x9e, 0x8c, 0xa8};
inline const QColor MapMaidenheadColour{0xc0, 0x39, 0x2b};
inline const QColor MapNationalGridColour{0x1f, 0x4e, 0x9c};
inline const QColor MapIrishGridColour{0x1e, 0x7b, 0x3c};
inline const QColor MapPathColour{0x8e, 0x24, 0xaa};
inline const QColor MapLongPathColour{0x8e, 0x24, 0xaa, 0xa0};
inline const QColor MapSiteColour{0xff, 0x8f, 0x00};
inline const QColor MapSiteEdgeColour{0x40, 0x20, 0x00};
inline const QColor MapSiteTextColour{0x40, 0x20, 0x00};
inline const QColor MapHomeColour{0x1b, 0x5e, 0x20};
inline const QColor MapLocationColour{0xd5, 0x00, 0x00};
inline const QColor MapLabelBackColour{0xff, 0xff, 0xff, 0xc0};
inline const QColor MapScaleBarColour{0x20, 0x20, 0x20};
inline const QColor MapAttributionColour{0x40, 0x40, 0x40};

inline constexpr double MapCoastWidthPx = 1.0;
inline constexpr double MapBorderWidthPx = 0.8;
inline constexpr double MapGridWidthPx = 1.0;
inline constexpr double MapGridWeightWidthPx = 0.6; // added per coarser level
// The finest grid lines shown are faint, the coarser ones stronger.
inline constexpr int MapFinestGridAlpha = 110;
inline constexpr int MapGridWeightAlpha = 80;
inline constexpr double MapPathWidthPx = 2.0;
inline constexpr double MapSiteRadiusPx = 4.0;
inline constexpr double MapMarkerPx = 12.0;
inline constexpr double MapLabelPadPx = 3.0;
inline constexpr double MapEdgePadPx = 10.0;
inline constexpr double MapScaleBarMaxPx = 120.0;
inline constexpr int MapLabelPx = 11;
inline constexpr char MapFontFamily[] = "DejaVu Sans";
inline constexpr char MapNaturalEarthAttribution[] = "Natural Earth";
