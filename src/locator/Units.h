// Factors between the units Vorlane shows: metres and feet for heights,
// kilometres and statute miles for ranges. Exact to the digits written here;
// every conversion of a shown value uses these.
#pragma once

inline constexpr double FeetPerMetre = 3.28084;
inline constexpr double MilesPerKilometre = 0.6213712;
