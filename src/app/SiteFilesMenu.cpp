/*
 * Qt side of the Sites menu: the constructor puts Import and Export items on the window's bar and
 * passes their clicks to CSiteFilesLogic, which calls back here through the CSiteFilesView methods
 * to choose a file, show a message and report added sites. Each dialog and message box is a local
 * run modally by exec(), and a QPointer to it is stored, so it reads null again once the box is
 * destroyed.
 */
#include "app/SiteFilesMenu.h"

#include "app/BarMenu.h"

#include "app/VorlaneLogic.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>

namespace
{
QString FromText(const std::string& text) { return QString::fromStdString(text); }
} // namespace

TSiteFilesMenu::TSiteFilesMenu(QMainWindow& window, CVorlaneLogic& logic,
                               const std::string& listPath)
  : QObject(&window), Window(window), Logic(logic), Files(*this, listPath)
{
  Menu = BarMenu(Window, tr("&Sites"));
  ImportAction = Menu->addAction(tr("&Import sites..."));
  ExportAction = Menu->addAction(tr("&Export sites..."));
  connect(ImportAction, &QAction::triggered, this, [this] { Files.ImportClick(); });
  connect(ExportAction, &QAction::triggered, this, [this] { Files.ExportClick(); });
}

std::string TSiteFilesMenu::ChooseImportFile()
{
  QFileDialog dialog(&Window, tr("Import sites"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(QString::fromLatin1(SiteImportFilter));
  FileDialog = &dialog;
  // An accepted dialog with no file selected counts as a cancel, so the logic gets the empty path
  // it takes as one.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  return chosen ? dialog.selectedFiles().first().toStdString() : std::string();
}

std::string TSiteFilesMenu::ChooseExportFile(ESiteFormat& format)
{
  QFileDialog dialog(&Window, tr("Export sites"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const CSiteFileFilter& filter : SiteExportFilters)
    filters << QString::fromLatin1(filter.Text);
  dialog.setNameFilters(filters);
  FileDialog = &dialog;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  // filters was built from SiteExportFilters in order, so index i matches SiteExportFilters[i]:
  // "KML (*.kml)" is 1, giving Kml. A filter text not found gives -1 and leaves format as the
  // caller set it.
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  if (chosen >= 0)
    format = SiteExportFilters[chosen].Format;
  return dialog.selectedFiles().first().toStdString();
}

void TSiteFilesMenu::ShowSiteFilesMessage(const std::string& text, bool failed)
{
  QMessageBox box(failed ? QMessageBox::Warning : QMessageBox::Information, tr("Sites"),
                  FromText(text), QMessageBox::Ok, &Window);
  // Names are shown as they are; no markup in them is ever interpreted.
  box.setTextFormat(Qt::PlainText);
  MessageBox = &box;
  box.exec();
}

// Only forwarded: the main logic is the one that lists the new sites.
void TSiteFilesMenu::SitesAdded() { Logic.SitesAdded(); }
