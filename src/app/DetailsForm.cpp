#include "app/DetailsForm.h"

#include "app/VorlaneLogic.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace
{
constexpr int GapPixels = 8; // between the main window and this one
constexpr int FieldWidthChars = 24;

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
  for (int i = 0; i < DetailCount; ++i)
  {
    auto* field = new QLineEdit(this);
    field->setReadOnly(true);
    field->setMinimumWidth(fontMetrics().averageCharWidth() * FieldWidthChars);
    auto* label = new QLabel(tr(Labels[i]), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    layout->addRow(label, field);
    Fields[i] = field;
  }
  Logic.AddListener(*this);
}

TDetailsForm::~TDetailsForm() { Logic.RemoveListener(*this); }

QLineEdit* TDetailsForm::Field(EDetail detail) const { return Fields[static_cast<int>(detail)]; }

void TDetailsForm::RequestDone(const CRecord& record, const CLocator* home)
{
  Location = record.Location();
  HasHome = home != nullptr;
  if (home)
    Home = *home;
  if (isVisible())
    Refresh();
}

void TDetailsForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  Refresh();
}

void TDetailsForm::Refresh()
{
  CDetailTexts texts;
  Details.Describe(Location, HasHome ? &Home : nullptr, Imperial && Imperial(), texts);
  const std::string* values[DetailCount] = {&texts.Utm,        &texts.Mgrs,        &texts.IrishGrid,
                                            &texts.ItmEasting, &texts.ItmNorthing, &texts.Range,
                                            &texts.Bearing,    &texts.BackBearing};
  const std::string* reasons[DetailCount] = {&texts.UtmWhy,   &texts.MgrsWhy,  &texts.IrishWhy,
                                             &texts.IrishWhy, &texts.IrishWhy, nullptr,
                                             nullptr,         nullptr};
  for (int i = 0; i < DetailCount; ++i)
  {
    // Plain text: setText never reads markup; the tooltip is escaped.
    Fields[i]->setText(QString::fromStdString(*values[i]));
    Fields[i]->setCursorPosition(0);
    const QString reason =
        reasons[i] && *values[i] == "Invalid" ? QString::fromStdString(*reasons[i]) : QString();
    Fields[i]->setToolTip(reason.isEmpty() ? QString() : reason.toHtmlEscaped());
  }
}

void TDetailsForm::ShowBeside(const QWidget& mainWindow)
{
  if (!Placed)
  {
    adjustSize();
    const QRect frame = mainWindow.frameGeometry();
    move(frame.right() + GapPixels, frame.top());
    Placed = true;
  }
  show();
  raise();
  activateWindow();
}
