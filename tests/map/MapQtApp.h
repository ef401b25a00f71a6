// The one Qt application the map's Qt tests need (painting, images, the
// network's event loop): made on first use, offscreen unless told otherwise,
// and kept for the rest of the test program.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

inline void EnsureMapQtApp()
{
  if (QCoreApplication::instance() != nullptr)
    return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorlane_map_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}
