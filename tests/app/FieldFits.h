// Whether a line edit shows its whole text: measured as the edit lays its
// text out, inside its frame and margins, so a text scrolled or cut shows.
#pragma once

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

inline bool ShowsWhole(const QLineEdit* edit)
{
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
  const QRect contents =
      edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
  constexpr int InnerMargin = 2; // the edit's own, either side
  return edit->fontMetrics().horizontalAdvance(edit->text()) <= contents.width() - 2 * InnerMargin;
}
