// The site list the Path Profile tests share: two summits of the demo tile
// in data/ either side of the Strait of Georgia, and a third point of it.
#pragma once

inline const char* const ProfileSummits = "[Vancouver Island summit]\n"
                                          "dec=49.61248 N 125.41667 W\n"
                                          "[Coast Mountains summit]\n"
                                          "dec=49.9186 N 122.95 W\n"
                                          "[Olympic ridge]\n"
                                          "dec=48.01637 N 123.68333 W\n";
