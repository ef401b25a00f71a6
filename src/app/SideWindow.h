// Placing the windows beside the main one (Path Profile, Details): the first
// time on the side of the main window with room (PlaceBeside), fitted to the
// available screen area with the window manager's frame counted; after that
// where the user last left it, kept in the settings under the window's own
// key across runs (Qt fits a remembered place to the screens of the day).
#pragma once

class QLineEdit;
class QString;
class QWidget;

// Shows side (a top-level window) beside main, raised and activated.
void ShowBeside(QWidget& side, const QWidget& main, const QString& key);
// Remembers where side is now; call when it is hidden or goes.
void KeepPlace(const QWidget& side, const QString& key);

// The width at which edit shows widest whole, frame and margins included.
int FieldWidthFor(const QLineEdit& edit, const QString& widest);

// Keeps window (a top-level one) tall enough for every text wrapped at its
// width, as texts change and as it is resized: a window's own minimum takes
// no account of wrapping, so the last lines of a long text would be cut.
void KeepWrappedTextsWhole(QWidget& window);
