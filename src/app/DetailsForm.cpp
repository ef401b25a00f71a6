/*
 * Shows the Details window: a form of read-only fields, one per EDetail, which CDetailsLogic fills
 * through SetDetail. The window registers its logic as a listener of the main logic when built and
 * removes it when destroyed. Each show asks the logic to refresh. The window's place is remembered
 * under one settings key when it is hidden, or when it is destroyed while visible.
 */
#include "app/DetailsForm.h"

#include "app/SideWindow.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QFormLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace
{
const char* const PlaceKey = "details";
// The widest texts the fields are written with: every field is wide enough
// for the widest of them (UPS near a pole, the longest range in miles).
const char* const WidestTexts[] = {
    "UPS N 2000000 2000000", "60X 999999 9999999", "60XWW9999999999", "W 99999 99999",
    "9999999 m",             "20037.508 km",       "12450.475 miles", "359.99 deg",
};

const char* const Labels[] = {
    "UTM",
    "MGRS (1 m)",
    "Irish Grid",
    "ITM easting",
    "ITM northing",
    "Range (WGS84 ellipsoid)",
    "Bearing (ellipsoid)",
    "Back bearing (ellipsoid)",
};
} // namespace

TDetailsForm::TDetailsForm(QWidget* mainWindow, CVorlaneLogic& logic,
                           std::function<bool()> imperial)
  : QWidget(mainWindow, Qt::Window), Logic(logic), Imperial(std::move(imperial))
{
  setWindowTitle(tr("Details"));
  setObjectName("Details");
  auto* layout = new QFormLayout(this);
  // In a narrow window the labels go above their fields.
  layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  for (int i = 0; i < DetailCount; ++i)
  {
    auto* field = new QLineEdit(this);
    field->setReadOnly(true);
    // Every field gets the same minimum width, the widest of all the sample texts, so the column
    // keeps its width as values change.
    int width = 0;
    for (const char* widest : WidestTexts)
      width = std::max(width, FieldWidthFor(*field, QString::fromLatin1(widest)));
    field->setMinimumWidth(width);
    auto* label = new QLabel(tr(Labels[i]), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    layout->addRow(label, field);
    Fields[i] = field;
  }
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  Logic.AddListener(DetailsLogic);
}

TDetailsForm::~TDetailsForm()
{
  // A window still open when destroyed keeps its place here, as well as on hide.
  if (isVisible())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
  Logic.RemoveListener(DetailsLogic);
}



QLineEdit* TDetailsForm::Field(EDetail detail) const { return Fields[static_cast<int>(detail)]; }

void TDetailsForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  DetailsLogic.Shown();
}

void TDetailsForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // Only a hide the application makes records the place; spontaneous hides come from the window
  // system.
  if (!event->spontaneous())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
}

void TDetailsForm::SetDetail(EDetail detail, const std::string& text, const std::string& why)
{
  // Plain text: setText never reads markup; the tooltip is escaped.
  QLineEdit* field = Field(detail);
  field->setText(QString::fromStdString(text));
  // Shows the start of a text that is longer than the field.
  field->setCursorPosition(0);
  field->setToolTip(QString::fromStdString(why).toHtmlEscaped());
}

void TDetailsForm::ShowBeside(const QWidget& mainWindow)
{
  ::ShowBeside(*this, mainWindow, QString::fromLatin1(PlaceKey));
}
