#include "app/BarMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

QMenu* BarMenu(QMainWindow& window, const QString& title)
{
  for (QAction* action : window.menuBar()->actions())
    if (action->menu() != nullptr && action->text() == title)
      return action->menu();
  QMenu* menu = window.menuBar()->addMenu(title);
  menu->setLayoutDirection(Qt::LeftToRight); // the bar itself runs right to left
  return menu;
}
