// Degrees, minutes and seconds to one angle in degrees, shared by every
// degrees-minutes-seconds reading. The sum is taken in extended precision and
// stored as a double; a minus sign written on the degrees turns the whole
// angle (so "-0 30" is -0.5); minutes and seconds keep their own signs. A NaN
// part gives NaN.
#pragma once

double DmsToDegrees(double degrees, bool negative, double minutes, double seconds);
