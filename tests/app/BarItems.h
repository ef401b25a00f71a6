// The items of a window's menu bar that do not show whole on it, for the
// offscreen and the real-X window tests: each item that lies outside the bar
// by its text, and ">>" while the bar's extension button shows.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>
#include <QToolButton>

inline QStringList HiddenBarItems(QMainWindow& window)
{
  QMenuBar* bar = window.menuBar();
  QStringList hidden;
  for (QAction* action : bar->actions())
    if (action->isVisible() && !bar->rect().contains(bar->actionGeometry(action)))
      hidden << action->text();
  // Qt's own name for the button that opens the items the bar has no room for.
  const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  if (extension != nullptr && extension->isVisible())
    hidden << QStringLiteral(">>");
  return hidden;
}
