#include "app/VorlaneForm.h"

#include "app/AboutForm.h"
#include "app/AppSettings.h"
#include "app/ProfileForm.h"
#include "app/DetailsForm.h"
#include "app/GpsLink.h"
#include "app/BarMenu.h"
#include "app/SkyForm.h"
#include "app/MapForm.h"
#include "app/RotatorMenu.h"
#include "app/LinksMenu.h"
#include "app/SiteFilesMenu.h"
#include "app/ReachForms.h"
#include "app/StatusLine.h"
#include "locator/DataFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Sizes of the original layout, pixels at 96 dpi with an 8-point font whose
// lines are 13 pixels tall; scaled by the real font's line height.
constexpr double DesignLineHeight = 13.0;
constexpr int DesignWindowWidth = 318;
constexpr int DesignWindowHeight = 496;
constexpr int FormatWidth = 273;
constexpr int BaseLocatorWidth = 249;
constexpr int SitesWidth = 273;
constexpr int SitesHeight = 81;
constexpr int LatLonWidth = 177;
constexpr int Maid8Width = 100;
constexpr int OS6Width = 100;
constexpr int GridValueWidth = 73;
constexpr int HeightWidth = 89;
constexpr int SetHomeWidth = 75;
constexpr int BaseLocatorMaxLength = 60;
constexpr int HelpWindowWidth = 560;
constexpr int HelpWindowHeight = 600;
const QColor ResultTextColour(0, 0, 128);      // navy
const QColor LimeColour(0, 255, 0);            // Home set
const QColor InactiveCaptionColour(191, 205, 219); // the usual inactive caption
const char* const InitialFormatText = "Choose Locator Type";
// The longest texts each field is written with, so none is cut off in a
// font wider than the original one.
const char* const WidestLatLon = "88.8888888 S   188.8888888 W";
const char* const WidestMaid8 = "MM88MM88";
const char* const WidestOS6 = "MM888888";
const char* const WidestGridValue = "8888888";
const char* const WidestHeight = "-32808 ft";
const char* const WidestHomeLatLon = "88.88888888 S   188.88888888 W";
// Frame and inner margins of an edit around its text, pixels.
constexpr int EditTextMargin = 12;
const char* const HelpContentsAnchor = "contents";
// The settings the Rotator menu keeps too.
const char* const Ostn15Key = "datum/ostn15";

// Texts come from files and the location record as 8-bit text: UTF-8 when
// they are valid UTF-8, else Latin-1, so no byte is ever lost or turned into markup.
QString FromText(const std::string& text)
{
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (decoder.hasError())
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return decoded;
}

std::string ToText(const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

int TextWidth(const QWidget* widget, const char* text)
{
  return widget->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + EditTextMargin;
}

void KeepPlaceWhenHidden(QWidget* widget)
{
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

// The focus comes into the input field by the user's own move, not when the
// window is re-activated (a closed message box hands the focus back) or a
// popup closes: only the user's move runs the request.
bool UserMovedFocus(Qt::FocusReason reason)
{
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
}

// "&" stands for itself, not for a keyboard mnemonic.
QString WithoutMnemonics(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

void PaintTextNavy(QWidget* widget)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, ResultTextColour);
  palette.setColor(QPalette::WindowText, ResultTextColour);
  widget->setPalette(palette);
}
} // namespace

THomeLamp::THomeLamp(QWidget* parent) : QWidget(parent), Fill(InactiveCaptionColour)
{
  setFixedSize(LampSize, LampSize);
}

void THomeLamp::SetFill(const QColor& fill)
{
  Fill = fill;
  update();
}

void THomeLamp::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Fill);
  painter.drawEllipse(QRectF(0.5, 0.5, LampSize - 1, LampSize - 1));
}

TCaptionPanel::TCaptionPanel(const QString& caption, const QString& hint) : Hint(hint)
{
  SetCaption(caption);
}

void TCaptionPanel::SetCaption(const QString& caption)
{
  Caption = caption;
  ShowCaption();
}

QString TCaptionPanel::ShownCaption() const
{
  QString shown = title();
  return shown.replace(QLatin1String("&&"), QLatin1String("&"));
}

QSize TCaptionPanel::minimumSizeHint() const { return QWidget::minimumSizeHint(); }

void TCaptionPanel::resizeEvent(QResizeEvent* event)
{
  QGroupBox::resizeEvent(event);
  ShowCaption();
}

void TCaptionPanel::ShowCaption()
{
  // The caption starts where the style puts it and keeps the same room free
  // at the right-hand end.
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  option.text = QStringLiteral("X");
  const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxFrame, this);
  const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxLabel, this);
  const int indent = std::max(0, label.left() - frame.left()) + fontMetrics().averageCharWidth();
  const int room = std::max(0, width() - 2 * indent);
  const QString shown = fontMetrics().elidedText(Caption, Qt::ElideRight, room);
  setTitle(WithoutMnemonics(shown));
  setToolTip(shown == Caption ? Hint : Caption);
}

QItemSelectionModel::SelectionFlags TSiteListBox::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const
{
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  const bool loses = !index.isValid() || command.testAnyFlags(QItemSelectionModel::Deselect |
                                                              QItemSelectionModel::Toggle);
  if (loses && selectionModel()->hasSelection())
    return QItemSelectionModel::NoUpdate;
  return command;
}

TVorlane::TVorlane(CProcessObjects& objects, const std::string& startupHelpFile)
  : VorlaneLogic(*this, objects, startupHelpFile)
{
  setWindowTitle(FromText(ApplicationTitle));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  BuildInputPanel();
  BuildResultPanel();
  BuildHomePanel();
  // A larger window gives its room to the site list.
  layout->addWidget(InputPanel, 1);
  layout->addWidget(ResultPanel);
  layout->addWidget(HomePanel);
  setCentralWidget(central);
  setStatusBar(new TMessageBar(this));
  BuildMenu();
  ConnectEvents();
  SetTabOrder();
  KeepUnitTabStop();
  StartOstn15();
  KeepBarWhole(*this);

  resize(QSize(Scaled(DesignWindowWidth), Scaled(DesignWindowHeight)).expandedTo(sizeHint()));
}

int TVorlane::Scaled(int design) const
{
  const double scale = std::max(1.0, fontMetrics().height() / DesignLineHeight);
  return static_cast<int>(design * scale);
}

TVorlane::~TVorlane() = default;

void TVorlane::SetAboutBox(TAbout* about)
{
  About = about;
  About->SetOwnerWindow(this);
  ShareShortcuts(*About);
  About->SetCloseClick([this] { Run(&CVorlaneLogic::CloseClick); });
}

void TVorlane::BuildInputPanel()
{
  auto width = [this](int design) { return Scaled(design); };

  InputPanel = new QGroupBox(tr("Location Data"));
  InputPanel->setToolTip(tr("Input location data"));
  auto* grid = new QGridLayout(InputPanel);
  grid->addWidget(PlainLabel(tr("Format"), InputPanel), 0, 0);

  FORMAT = new QComboBox(InputPanel);
  FORMAT->setEditable(true);
  FORMAT->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : FormatItems)
    FORMAT->addItem(QString::fromLatin1(item));
  FORMAT->setCurrentIndex(-1);
  FORMAT->setEditText(tr(InitialFormatText));
  FORMAT->setToolTip(tr("Format of location data"));
  FORMAT->setMinimumWidth(width(FormatWidth));
  grid->addWidget(FORMAT, 1, 0);

  grid->addWidget(PlainLabel(tr("Data"), InputPanel), 2, 0);

  BaseLocator = new QLineEdit(InputPanel);
  BaseLocator->setMaxLength(BaseLocatorMaxLength);
  BaseLocator->setToolTip(tr("Enter locator in selected format"));
  BaseLocator->setFixedWidth(width(BaseLocatorWidth));
  grid->addWidget(BaseLocator, 3, 0, Qt::AlignLeft | Qt::AlignTop);

  // The list shares the input's cell and lies over it when shown; it grows
  // with the window.
  Sites = new TSiteListBox(InputPanel);
  Sites->setToolTip(tr("List of Sites from file \"%1\"").arg(FromText(SiteFileName)));
  Sites->setMinimumSize(width(SitesWidth), width(SitesHeight));
  Sites->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Sites->setSelectionMode(QAbstractItemView::SingleSelection);
  KeepPlaceWhenHidden(Sites);
  Sites->hide();
  grid->addWidget(Sites, 3, 0);
  grid->setRowStretch(3, 1);
  Sites->raise();
}

void TVorlane::BuildResultPanel()
{
  auto width = [this](int design) { return Scaled(design); };

  ResultPanel = new TCaptionPanel(tr("Current Vorlane"), tr("Results of unit conversions and map data"));
  auto* grid = new QGridLayout(ResultPanel);
  auto result = [&](const QString& hint, int design, const char* widest) {
    auto* edit = new QLineEdit(ResultPanel);
    edit->setReadOnly(true);
    edit->setToolTip(hint);
    edit->setFixedWidth(std::max(width(design), TextWidth(edit, widest)));
    PaintTextNavy(edit);
    return edit;
  };
  LatLonField = result(tr("Latitude & Longitude - decimal degrees"), LatLonWidth, WidestLatLon);
  Maid8 = result(tr("Maidenhead style locator"), Maid8Width, WidestMaid8);
  OS6 = result(tr("UK Ordanance Survey NGR"), OS6Width, WidestOS6);
  Easting = result(tr("UK OS Easting"), GridValueWidth, WidestGridValue);
  Northing = result(tr("UK OS Northing"), GridValueWidth, WidestGridValue);
  Height = result(FromText(HeightHint), HeightWidth, WidestHeight);

  grid->addWidget(PlainLabel(tr("Latitude / Longitude"), ResultPanel), 0, 0, 1, 3);
  grid->addWidget(LatLonField, 1, 0, 1, 3, Qt::AlignLeft);
  grid->addWidget(PlainLabel(tr("Maidenhead Locator"), ResultPanel), 2, 0, 1, 3);
  grid->addWidget(Maid8, 3, 0, Qt::AlignLeft);
  grid->addWidget(PlainLabel(tr("UK NGR (OSGB)"), ResultPanel), 4, 0);
  grid->addWidget(PlainLabel(tr("Easting (m)"), ResultPanel), 4, 1);
  grid->addWidget(PlainLabel(tr("Northing (m)"), ResultPanel), 4, 2);
  grid->addWidget(OS6, 5, 0, Qt::AlignLeft);
  grid->addWidget(Easting, 5, 1, Qt::AlignLeft);
  grid->addWidget(Northing, 5, 2, Qt::AlignLeft);
  Ostn15Mark = PlainLabel(tr("OSTN15"), ResultPanel);
  Ostn15Mark->setToolTip(tr("Grid fields through OSTN15"));
  PaintTextNavy(Ostn15Mark);
  Ostn15Mark->hide();
  grid->addWidget(Ostn15Mark, 5, 3, Qt::AlignLeft);
  grid->addWidget(PlainLabel(tr("Height above MSL"), ResultPanel), 6, 0);
  grid->addWidget(Height, 7, 0, Qt::AlignLeft);

  auto* units = new QVBoxLayout;
  units->setSpacing(0);
  Metric = new QRadioButton(tr("metric"), ResultPanel);
  Imperial = new QRadioButton(tr("imperial"), ResultPanel);
  Metric->setChecked(true);
  units->addWidget(Metric);
  units->addWidget(Imperial);
  grid->addLayout(units, 6, 1, 2, 1);

  SetHome = new QPushButton(tr("Set as Home"), ResultPanel);
  SetHome->setMinimumWidth(width(SetHomeWidth));
  grid->addWidget(SetHome, 6, 2, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->setColumnStretch(3, 1);
}

void TVorlane::BuildHomePanel()
{
  HomePanel = new QGroupBox(tr("Home Data"));
  auto* grid = new QGridLayout(HomePanel);
  LatLonLabel = PlainLabel(tr("Lat/Long"), HomePanel);
  HomeLatLon = PlainLabel(tr("HLat"), HomePanel);
  HeightLabel = PlainLabel(tr("Height"), HomePanel);
  HomeHeight = PlainLabel(tr("HHeight"), HomePanel);
  HomeLamp = new THomeLamp(HomePanel);
  Range = PlainLabel(tr("Range"), HomePanel);
  Bearing = PlainLabel(tr("Bearing"), HomePanel);
  BackBearing = PlainLabel(tr("BackBearing"), HomePanel);
  for (QLabel* label : {Range, Bearing, BackBearing})
    PaintTextNavy(label);
  // Every result can be selected with the mouse and copied.
  for (QLabel* label : {HomeLatLon, HomeHeight, Range, Bearing, BackBearing})
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Room for the longest Home position from the start: no jump when it appears.
  HomeLatLon->setMinimumWidth(TextWidth(HomeLatLon, WidestHomeLatLon));
  for (QLabel* label : {LatLonLabel, HomeLatLon, HeightLabel, HomeHeight, Range, Bearing, BackBearing})
  {
    KeepPlaceWhenHidden(label);
    label->hide();
  }

  auto* homeRow = new QHBoxLayout;
  homeRow->addWidget(LatLonLabel);
  homeRow->addWidget(HomeLatLon);
  homeRow->addStretch(1);
  homeRow->addWidget(HeightLabel);
  auto* heightColumn = new QVBoxLayout;
  heightColumn->setSpacing(1);
  heightColumn->addWidget(HomeLamp, 0, Qt::AlignLeft);
  heightColumn->addWidget(HomeHeight);
  homeRow->addLayout(heightColumn);
  grid->addLayout(homeRow, 0, 0, 1, 3);
  grid->addWidget(Range, 1, 0);
  grid->addWidget(Bearing, 1, 1);
  grid->addWidget(BackBearing, 1, 2);
}

void TVorlane::BuildMenu()
{
  QMenuBar* bar = menuBar();
  bar->setLayoutDirection(Qt::RightToLeft);
  Help1 = bar->addAction(tr("&Help"));
  Help1->setShortcut(QKeySequence(Qt::Key_F1));
  About1 = bar->addAction(tr("&About"));
  About1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  Rotator = new TRotatorMenu(*this, VorlaneLogic);
  QMenu* options = bar->addMenu(tr("&Options"));
  options->setLayoutDirection(Qt::LeftToRight); // the bar itself runs right to left
  options->setToolTipsVisible(true);            // the item's tool tip says where the grid is
  Ostn15Item = options->addAction(tr("&OSTN15 National Grid"));
  Ostn15Item->setCheckable(true);
  Gps = new TGpsLink(*this, *options, VorlaneLogic);
  Links = new TLinksMenu(*this, *options, *Rotator);
  Gps->SquareChanged = [this](double latitude, double longitude) { Links->HomeMoved(latitude, longitude); };
  Profile = std::make_unique<TProfileMenu>(*this, *this, VorlaneLogic);
  Profile->Action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  Details = std::make_unique<TDetailsForm>(this, VorlaneLogic,
                                           [this] { return IsChecked(ERadio::Imperial); });
  // Alt+T: Alt+D stays unbound, so a site named "R&D" can be seen to take no key.
  DetailsItem = bar->addAction(tr("De&tails"));
  DetailsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(DetailsItem, &QAction::triggered, this, [this] { Details->ShowBeside(*this); });
  SiteFiles = new TSiteFilesMenu(*this, VorlaneLogic,
                                 VorlaneLogic.GetObjects().SiteList.GetFileName());
  // An item of the bar shows no shortcut: its tool tip does.
  for (QAction* item : {Help1, About1, Profile->Action, DetailsItem})
    item->setToolTip(QStringLiteral("%1 (%2)").arg(item->iconText(),
                                                   item->shortcut().toString(QKeySequence::NativeText)));
  QMenu* windows = BarMenu(*this, tr("&Windows"));
  Sky = std::make_unique<TSkyForm>(this, VorlaneLogic);
  Sky->TurnRotator = [this](double azimuth, double elevation, std::string& why) {
    return Rotator->TurnToAzEl(azimuth, elevation, why);
  };
  SkyItem = windows->addAction(tr("S&ky"));
  SkyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(SkyItem, &QAction::triggered, this, [this] { Sky->ShowBeside(*this); });
  Map = std::make_unique<TMapForm>(*this);
  Map->TurnRotator = [this](double azimuth, std::string& why) { return Rotator->TurnTo(azimuth, why); };
  MapItem = windows->addAction(tr("&Map"));
  MapItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  connect(MapItem, &QAction::triggered, this, [this] { Map->ShowBeside(*this); });
  MenuBarKey = new QAction(tr("Menu bar"), this);
  MenuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
  // After the key's own shortcut event, which would end the bar's wait for Alt.
  connect(MenuBarKey, &QAction::triggered, this,
          [this] { QTimer::singleShot(0, this, [this] { EnterMenuBar(); }); });

  // Every shortcut works in every window of the program, with the menu bar
  // hidden too; Ctrl+A reaches About from their controls as from ours.
  SharedActions = {Help1, About1, Rotator->TurnAction, Rotator->TurnBackAction,
                   Rotator->LongPathAction, Rotator->StopAction, Profile->Action, DetailsItem,
                   MenuBarKey};
  // Sites from Home and Horizon, after the items above on the bar.
  Reach = std::make_unique<TReachMenus>(*this, VorlaneLogic, *Profile->Form());
  SharedActions << Reach->SitesAction << Reach->HorizonAction;
  SharedActions.push_back(SkyItem);
  SharedActions.push_back(MapItem);
  for (QAction* action : SharedActions)
    action->setShortcutContext(Qt::WindowShortcut);
  addActions(SharedActions);
  ShareShortcuts(*Profile->Form());
  ShareShortcuts(*Details);
  ShareShortcuts(*Reach->Sites());
  ShareShortcuts(*Reach->Horizon());
  ShareShortcuts(*Sky);
  ShareShortcuts(*Map);
}

void TVorlane::ShareShortcuts(QWidget& window)
{
  window.addActions(SharedActions);
  for (QWidget* control : window.findChildren<QWidget*>())
    control->installEventFilter(this);
}

void TVorlane::EnterMenuBar()
{
  if (!isActiveWindow())
  {
    // From a window beside this one: here first, the bar once active.
    EnterBarOnActivation = true;
    raise();
    activateWindow();
    return;
  }
  // The bar's own way in, a tap of Alt: it keeps the keyboard until Escape,
  // a click elsewhere or an item chosen.
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

void TVorlane::StartOstn15()
{
  const QSettings settings = VorlaneSettings();
  VorlaneLogic.StartOstn15(DataFileCandidates(Ostn15GridFileName),
                           settings.value(QString::fromLatin1(Ostn15Key), false).toBool());
}

void TVorlane::ConnectEvents()
{
  // Keys arrive as capitals already (TypeInCapitals); small letters that come
  // another way (pasted, composed) become capitals here, at the cost of the
  // undo history. The edit announces the change before it says it was the
  // user's, so the change that carried small letters is skipped.
  connect(BaseLocator, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text)
      return;
    const int cursor = BaseLocator->cursorPosition();
    BaseLocator->setText(upper);
    BaseLocator->setCursorPosition(cursor);
    SkipNextChange = true;
  });
  connect(BaseLocator, &QLineEdit::textChanged, this, [this] {
    if (SkipNextChange)
    {
      SkipNextChange = false;
      return;
    }
    Run(&CVorlaneLogic::BaseLocatorChange);
  });
  // Every control: Ctrl+A must reach the About menu from each of them.
  for (QWidget* control : findChildren<QWidget*>())
    control->installEventFilter(this);

  connect(FORMAT, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    FormatIndex = index;
    Run(&CVorlaneLogic::FORMATChange);
  });
  connect(FORMAT->lineEdit(), &QLineEdit::textEdited, this, [this] {
    FormatIndex = -1;
    Run(&CVorlaneLogic::FORMATChange);
  });

  // A change of selection by mouse or keyboard runs the request once; a click
  // on the row already selected runs it too.
  connect(Sites, &QListWidget::itemSelectionChanged, this,
          [this] { Run(&CVorlaneLogic::BaseLocatorChange); });
  connect(Sites, &QListWidget::clicked, this, [this](const QModelIndex& index) {
    if (index.row() == SitesRowBeforePress)
      Run(&CVorlaneLogic::BaseLocatorChange);
  });

  connect(Metric, &QRadioButton::toggled, this, [this] { KeepUnitTabStop(); });
  connect(Metric, &QRadioButton::clicked, this, [this] { Run(&CVorlaneLogic::BaseLocatorChange); });
  connect(Imperial, &QRadioButton::clicked, this,
          [this] { Run(&CVorlaneLogic::BaseLocatorChange); });
  connect(SetHome, &QPushButton::clicked, this, [this] { Run(&CVorlaneLogic::SetHomeClick); });
  connect(Help1, &QAction::triggered, this, [this] { Run(&CVorlaneLogic::Help1Click); });
  connect(About1, &QAction::triggered, this, [this] { Run(&CVorlaneLogic::About1Click); });
  // The choice in effect is remembered, not a click the grid could not follow.
  connect(Ostn15Item, &QAction::triggered, this, [this] {
    Run(&CVorlaneLogic::Ostn15Click);
    VorlaneSettings().setValue(QString::fromLatin1(Ostn15Key), VorlaneLogic.UsesOstn15());
  });
}

void TVorlane::SetTabOrder()
{
  // Panels: results, input, Home; inside each, the order of the original.
  setTabOrder(LatLonField, Height);
  setTabOrder(Height, OS6);
  setTabOrder(OS6, Easting);
  setTabOrder(Easting, Northing);
  setTabOrder(Northing, Maid8);
  setTabOrder(Maid8, Imperial);
  setTabOrder(Imperial, Metric);
  setTabOrder(Metric, SetHome);
  setTabOrder(SetHome, BaseLocator);
  setTabOrder(BaseLocator, FORMAT);
  setTabOrder(FORMAT, Sites);
}

void TVorlane::KeepUnitTabStop()
{
  for (QRadioButton* unit : {Metric, Imperial})
    unit->setFocusPolicy(unit->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TVorlane::TypeInCapitals(QKeyEvent* key)
{
  const QString text = key->text();
  const QString upper = text.toUpper();
  if (upper == text ||
      key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  QKeyEvent capital(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), upper, key->isAutoRepeat(),
                    key->count());
  QCoreApplication::sendEvent(BaseLocator, &capital);
  return true;
}

void TVorlane::Run(void (CVorlaneLogic::*handler)()) { VorlaneLogic.RunGuarded(handler); }

bool TVorlane::event(QEvent* event)
{
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate)
  {
    Run(&CVorlaneLogic::FormActivate);
    if (EnterBarOnActivation)
    {
      EnterBarOnActivation = false;
      EnterMenuBar();
    }
  }
  return handled;
}

void TVorlane::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  if (ShownBefore || event->spontaneous())
    return;
  ShownBefore = true;
  const QRect area = screen()->availableGeometry();
  const QSize frame = frameGeometry().size();
  move(QPoint(std::max(area.left(), area.center().x() - frame.width() / 2),
              std::max(area.top(), area.center().y() - frame.height() / 2)));
  LatLonField->setFocus(Qt::OtherFocusReason);
  Run(&CVorlaneLogic::FormActivate);
}

bool TVorlane::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == BaseLocator && event->type() == QEvent::FocusIn &&
      UserMovedFocus(static_cast<QFocusEvent*>(event)->reason()))
    Run(&CVorlaneLogic::BaseLocatorChange);
  if (watched == BaseLocator && event->type() == QEvent::KeyPress &&
      TypeInCapitals(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == Sites->viewport() && event->type() == QEvent::MouseButtonPress)
    SitesRowBeforePress = GetSitesIndex();
  // The bar shows no tool tips of its own: its items' say their shortcuts.
  if (watched == menuBar() && event->type() == QEvent::ToolTip)
  {
    const auto* help = static_cast<QHelpEvent*>(event);
    QAction* item = menuBar()->actionAt(help->pos());
    if (item != nullptr && item->menu() == nullptr && !item->shortcut().isEmpty())
    {
      QToolTip::showText(help->globalPos(), item->toolTip(), menuBar(), menuBar()->actionGeometry(item));
      return true;
    }
  }
  // Ctrl+A belongs to the About menu, not to select-all in the edits.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_A))
  {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

QLineEdit* TVorlane::Edit(EEdit edit) const
{
  switch (edit)
  {
  case EEdit::BaseLocator: return BaseLocator;
  case EEdit::LatLonField: return LatLonField;
  case EEdit::Height: return Height;
  case EEdit::OS6: return OS6;
  case EEdit::Easting: return Easting;
  case EEdit::Northing: return Northing;
  case EEdit::Maid8: return Maid8;
  }
  return LatLonField;
}

std::string TVorlane::GetEditText(EEdit edit) const { return ToText(Edit(edit)->text()); }

void TVorlane::SetEditText(EEdit edit, const std::string& text)
{
  // setText raises the change event only when the text differs. Only typed
  // letters are made capitals: "Invalid" written here stays as it is.
  Edit(edit)->setText(FromText(text));
}

void TVorlane::SetToolTip(EEdit edit, const std::string& text)
{
  // A tile's file name is plain text, never markup.
  QString tip = FromText(text);
  if (Qt::mightBeRichText(tip))
    tip = Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
  Edit(edit)->setToolTip(tip);
}

void TVorlane::SetCaption(ECaption control, const std::string& caption)
{
  const QString text = FromText(caption);
  switch (control)
  {
  case ECaption::ResultPanel: ResultPanel->SetCaption(text); break;
  case ECaption::HomeLatLon: HomeLatLon->setText(text); break;
  case ECaption::HomeHeight: HomeHeight->setText(text); break;
  case ECaption::Range: Range->setText(text); break;
  case ECaption::Bearing: Bearing->setText(text); break;
  case ECaption::BackBearing: BackBearing->setText(text); break;
  }
}

void TVorlane::SetFormatIndex(int index)
{
  const QSignalBlocker quiet(FORMAT);
  FORMAT->setCurrentIndex(index);
  FormatIndex = index;
}

int TVorlane::GetSitesIndex() const
{
  const QList<QListWidgetItem*> selected = Sites->selectedItems();
  return selected.isEmpty() ? -1 : Sites->row(selected.first());
}

void TVorlane::AppendSite(const std::string& name)
{
  // List items show their text as it is; no markup is ever interpreted.
  Sites->addItem(FromText(name));
}

QWidget* TVorlane::ShownControl(EShown control) const
{
  switch (control)
  {
  case EShown::Sites: return Sites;
  case EShown::LatLonLabel: return LatLonLabel;
  case EShown::HeightLabel: return HeightLabel;
  case EShown::HomeLatLon: return HomeLatLon;
  case EShown::HomeHeight: return HomeHeight;
  case EShown::Range: return Range;
  case EShown::Bearing: return Bearing;
  case EShown::BackBearing: return BackBearing;
  case EShown::About: return About;
  case EShown::Ostn15Mark: return Ostn15Mark;
  }
  return nullptr;
}

bool TVorlane::IsShown(EShown control) const
{
  const QWidget* widget = ShownControl(control);
  return widget != nullptr && !widget->isHidden();
}

void TVorlane::SetShown(EShown control, bool shown)
{
  if (control == EShown::About)
  {
    if (About == nullptr)
      return;
    if (shown && About->isHidden())
      About->ShowCentred();
    else if (!shown)
      About->hide();
    return;
  }
  QWidget* widget = ShownControl(control);
  widget->setVisible(shown);
  if (control == EShown::Sites && shown)
    Sites->raise();
}

bool TVorlane::IsChecked(ERadio button) const
{
  return (button == ERadio::Metric ? Metric : Imperial)->isChecked();
}

void TVorlane::SetLamp(ELamp fill)
{
  HomeLamp->SetFill(fill == ELamp::Lime ? LimeColour : InactiveCaptionColour);
}

bool TVorlane::IsOstn15Checked() const { return Ostn15Item->isChecked(); }

void TVorlane::SetOstn15Item(bool enabled, bool checked, const std::string& toolTip)
{
  Ostn15Item->setEnabled(enabled);
  Ostn15Item->setChecked(checked);
  // Rich text of the escaped text: shown as written (a path is never
  // markup) and wrapped, as the paths tried make a long line.
  Ostn15Item->setToolTip(QStringLiteral("<qt>%1</qt>").arg(FromText(toolTip).toHtmlEscaped()));
}

void TVorlane::ShowMessage(const std::string& message)
{
  QMessageBox box(QMessageBox::NoIcon, FromText(ApplicationTitle), FromText(message),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TVorlane::OpenHelp(const std::string& fileName)
{
  if (HelpWindow == nullptr)
  {
    HelpWindow = new QDialog(this);
    HelpWindow->setWindowTitle(tr("Vorlane Help"));
    auto* layout = new QVBoxLayout(HelpWindow);
    HelpText = new QTextBrowser(HelpWindow);
    HelpText->setOpenExternalLinks(false);
    layout->addWidget(HelpText);
    HelpWindow->resize(HelpWindowWidth, HelpWindowHeight);
    ShareShortcuts(*HelpWindow);
  }
  const std::vector<std::string> candidates = DataFileCandidates(fileName);
  const std::string path = FindDataFile(candidates);
  QFile file(FromText(path));
  if (path.empty() || !file.open(QIODevice::ReadOnly))
  {
    QString folders;
    for (const std::string& candidate : candidates)
      folders += "\n  " + QFileInfo(FromText(candidate)).absoluteFilePath();
    HelpText->setPlainText(tr("Cannot find the help file %1. Looked for:%2")
                               .arg(FromText(fileName), folders));
  }
  else
  {
    HelpText->setSearchPaths({QFileInfo(file).absolutePath()});
    HelpText->setHtml(QString::fromUtf8(file.readAll()));
    HelpText->scrollToAnchor(QString::fromLatin1(HelpContentsAnchor));
  }
  HelpWindow->show();
  HelpWindow->raise();
  HelpWindow->activateWindow();
}
