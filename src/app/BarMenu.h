// The menu of the main window's bar with a given title ("&Sites"), made the
// first time a part of the window asks for it, so that parts adding items to
// one menu share it. Its items run left to right whatever the bar does.
#pragma once

class QMainWindow;
class QMenu;
class QString;

QMenu* BarMenu(QMainWindow& window, const QString& title);
