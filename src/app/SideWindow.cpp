/*
 * Places and measures the side windows. ShowBeside first restores the geometry saved under
 * "windows/" plus the window's key, and only when none is stored or it cannot be restored does it
 * compute a place with PlaceBeside. KeepPlace writes that saved geometry. FieldWidthFor measures a
 * line edit through its style, and KeepWrappedTextsWhole attaches an event filter that keeps the
 * window's minimum height in step with its layout.
 */
#include "app/SideWindow.h"

#include "app/AppSettings.h"
#include "app/SidePlace.h"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace
{
const char* const PlaceGroup = "windows/";
// A line edit's own margin either side of its text, pixels.
constexpr int EditInnerMargin = 2;

QString PlaceKey(const QString& key) { return QString::fromLatin1(PlaceGroup) + key; }

// The margins are the gap between the outer frame, which includes the window manager's
// decorations, and the client geometry; they are zero until the window has a frame.
QMargins FrameOf(const QWidget& window)
{
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

// Raises the window's minimum height to what its layout needs at its width.
class CWrappedTextKeeper : public QObject
{
public:
  // The keeper is parented to the window, so the window deletes it along with itself.
  explicit CWrappedTextKeeper(QWidget& window) : QObject(&window), Window(window)
  {
    Window.installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // A layout request follows a change of text, and a resize changes the width; either can change
    // the height the layout needs.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
      Fit();
    return QObject::eventFilter(watched, event);
  }

private:
  void Fit()
  {
    const QLayout* layout = Window.layout();
    if (layout == nullptr || !layout->hasHeightForWidth())
      return;
    const int needed = layout->totalHeightForWidth(Window.width());
    // The minimum is set only when the needed height changes, so a repeated event with the same
    // need does nothing.
    if (needed > 0 && needed != Window.minimumHeight())
      Window.setMinimumHeight(needed);
  }

  QWidget& Window;
};

CPlaceRect Place(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

void PlaceBesideMain(QWidget& side, const QWidget& main)
{
  // A window never shown has no frame yet: the main window's stands in.
  const QMargins frame = side.testAttribute(Qt::WA_WState_Created) && FrameOf(side) != QMargins()
                             ? FrameOf(side)
                             : FrameOf(main);
  // PlaceBeside works in frame sizes, so the frame is added to client sizes and taken off again
  // afterwards: a 400x300 client with a 1,30,1,1 frame is placed as 402x331 and resized back to
  // 400x300.
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  const QSize least = side.minimumSizeHint().expandedTo(side.minimumSize());
  const QSize want = side.sizeHint().expandedTo(least);
  const QScreen* screen = main.screen();
  // With no screen, the main window's own frame is the only room allowed.
  const QRect room = screen != nullptr ? screen->availableGeometry() : main.frameGeometry();
  const CPlaceRect placed =
      PlaceBeside(Place(main.frameGeometry()), want.width() + frameWidth, want.height() + frameHeight,
                  least.width() + frameWidth, least.height() + frameHeight, Place(room));
  side.resize(placed.Width - frameWidth, placed.Height - frameHeight);
  side.move(placed.Left, placed.Top); // a top-level window's position is its frame's
}
} // namespace

void ShowBeside(QWidget& side, const QWidget& main, const QString& key)
{
  if (!side.isVisible())
  {
    // A window that is already visible is not moved; only a hidden one is restored or placed.
    const QByteArray kept = VorlaneSettings().value(PlaceKey(key)).toByteArray();
    if (kept.isEmpty() || !side.restoreGeometry(kept))
      PlaceBesideMain(side, main);
  }
  side.show();
  side.raise();
  side.activateWindow();
}

void KeepPlace(const QWidget& side, const QString& key)
{
  VorlaneSettings().setValue(PlaceKey(key), side.saveGeometry());
}

int FieldWidthFor(const QLineEdit& edit, const QString& widest)
{
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  const QMargins margins = edit.textMargins();
  // The widest text is measured, then the edit's inner margin on both sides and its text margins
  // are added, and the style adds its frame on top.
  const int text = edit.fontMetrics().horizontalAdvance(widest) + 2 * EditInnerMargin + margins.left() +
                   margins.right();
  return edit.style()
      ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit.fontMetrics().height()), &edit)
      .width();
}

void KeepWrappedTextsWhole(QWidget& window) { new CWrappedTextKeeper(window); }
