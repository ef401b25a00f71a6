// The 100 km squares of the National Grid that hold British land, for
// readers that must tell a grid reference from a locator of the same letters
// (the grid reference reader itself takes every square). Implemented beside
// that reader, in GridReference.cpp. Letters are ASCII, any case; a pair that
// names no grid square holds no land.
#pragma once

#include <array>
#include <string_view>

// The 100 km squares of the National Grid that hold land of Great Britain or
// its islands, as Ordnance Survey maps show them. The grid's 500 km squares
// H, N, O, S and T cover Britain; each splits into 5 x 5 squares lettered
// A-Z without I from the north-west corner. Squares not listed are open sea,
// or land of Ireland, France or Norway only. Each entry's landmark is in the
// table's test; OV holds only a strip of foreshore beneath the cliffs south
// of Ravenscar, at the square's south-west corner.
inline constexpr std::array<std::string_view, 56> BritishLandSquares = {
    // Shetland, Fair Isle, Orkney and the far Atlantic islands
    "HP", "HT", "HU", "HW", "HX", "HY", "HZ",
    // Scotland, the Hebrides, Northumberland, Cumbria and Durham
    "NA", "NB", "NC", "ND", "NF", "NG", "NH", "NJ", "NK", "NL", "NM", "NN", "NO",
    "NR", "NS", "NT", "NU", "NW", "NX", "NY", "NZ",
    // the Yorkshire foreshore east of 500 km
    "OV",
    // Wales, the Isle of Man, England west of 500 km, Scilly
    "SC", "SD", "SE", "SH", "SJ", "SK", "SM", "SN", "SO", "SP", "SR", "SS", "ST",
    "SU", "SV", "SW", "SX", "SY", "SZ",
    // England east of 500 km
    "TA", "TF", "TG", "TL", "TM", "TQ", "TR", "TV",
};

// True when the two letters (any case) name a square of BritishLandSquares.
bool GridSquareHoldsLand(char first, char second);

