// The one Qt application the map's Qt tests need (painting, images, the
// network's event loop): made on first use, offscreen unless told otherwise,
// and deleted when the tests end, before the program's statics go: Qt frees
// its per-thread font caches in the application's destructor only while their
// thread storage still exists (a static application left them to the leak
// checker).
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>

class CMapQtEnvironment : public ::testing::Environment
{
public:
  explicit CMapQtEnvironment(QGuiApplication* app) : App(app) {}
  void TearDown() override
  {
    delete App;
    App = nullptr;
  }

private:
  QGuiApplication* App;
};

inline void EnsureMapQtApp()
{
  if (QCoreApplication::instance() != nullptr)
    return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorlane_tests";
  static char* argv[] = {name, nullptr};
  ::testing::AddGlobalTestEnvironment(new CMapQtEnvironment(new QGuiApplication(argc, argv)));
}
