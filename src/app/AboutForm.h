// TAbout: the modeless About box. It is hidden, not destroyed, when closed;
// its Close button runs the window logic's CloseClick.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TAbout : public QDialog
{
public:
  explicit TAbout(QWidget* parent = nullptr);

  // What the Close button runs.
  void SetCloseClick(std::function<void()> handler) { CloseClick = std::move(handler); }
  // Placed centred over this window when shown.
  void SetOwnerWindow(QWidget* owner) { Owner = owner; }
  void ShowCentred();

  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Close = nullptr;

private:
  std::function<void()> CloseClick;
  QWidget* Owner = nullptr;
};

// The About picture, drawn rather than shipped: a globe with its grid, a Home
// mark and a great-circle path. 109 x 54 pixels.
QPixmap AboutPicture();
