// The status bar of the main window and the label it carries: texts longer
// than the room they have are drawn cut at a word end with "...", and the
// whole text is the tool tip then, so a long message never widens the window
// and can always be read in full. currentMessage() and text() stay whole.
#pragma once

#include <QLabel>
#include <QStatusBar>

// The text that fits width pixels in metrics: whole, or cut after the last
// whole word that leaves room for "...".
QString FittedText(const QString& text, const QFontMetrics& metrics, int width);

class TFittedLabel : public QLabel
{
public:
  explicit TFittedLabel(QWidget* parent);
  void SetText(const QString& text);
  // What is drawn now.
  QString ShownText() const;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateToolTip();
};

class TMessageBar : public QStatusBar
{
public:
  explicit TMessageBar(QWidget* parent);
  // The message as drawn now; empty when none.
  QString ShownMessage() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QRect MessageRect() const;
  void UpdateToolTip();
};
