// The main window's menu bar: the menu with a given title ("&Sites"), made
// the first time a part of the window asks for it, so that parts adding items
// to one menu share it; its items run left to right whatever the bar does.
// And the window kept wide enough for every item of its bar, so none hides
// behind the bar's ">>" extension button (widths in pixels).
#pragma once

class QMainWindow;
class QMenu;
class QMenuBar;
class QString;

QMenu* BarMenu(QMainWindow& window, const QString& title);

// The width the bar needs to show all its items in its font and style.
int BarWidthNeeded(const QMenuBar& bar);

// Sets the bar's items closer together than the style would, and from now on
// the window is never narrower than its bar needs: again whenever an item is
// added, renamed or removed, or the font or style change.
void KeepBarWhole(QMainWindow& window);
