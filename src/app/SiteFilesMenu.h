// TSiteFilesMenu: the window's "Sites" menu, Import sites... and Export
// sites..., with Qt's own file dialogs (the same on every desktop, and
// driven by the tests) and a message box saying what was done. The work is
// CSiteFilesLogic's; after an import the main window lists the new sites.
#pragma once

#include "app/SiteFilesLogic.h"

#include <QObject>
#include <QPointer>

class CVorlaneLogic;
class QAction;
class QFileDialog;
class QMainWindow;
class QMenu;
class QMessageBox;

class TSiteFilesMenu : public QObject, public CSiteFilesView
{
public:
  // Adds the menu to window's menu bar; logic, which must outlive the menu,
  // hears of sites added. listPath is the site list file.
  TSiteFilesMenu(QMainWindow& window, CVorlaneLogic& logic, const std::string& listPath);

  std::string ChooseImportFile() override;
  std::string ChooseExportFile(ESiteFormat& format) override;
  void ShowSiteFilesMessage(const std::string& text, bool failed) override;
  void SitesAdded() override;

  QMenu* Menu = nullptr;
  QAction* ImportAction = nullptr;
  QAction* ExportAction = nullptr;
  // The dialog or message box while it is open, for tests.
  QPointer<QFileDialog> FileDialog;
  QPointer<QMessageBox> MessageBox;

private:
  QMainWindow& Window;
  CVorlaneLogic& Logic;
  CSiteFilesLogic Files;
};
