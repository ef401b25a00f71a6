// Vorlane's desktop window: the process-wide objects first, then the
// application, the main window and the hidden About box, then the event loop.
#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "locator/DataFiles.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv)
{
  // Answered before any window system is asked for, so it works without a
  // display; a version that cannot be written is a failure, as in vorlane-cli.
  if (argc == 2 && std::string_view(argv[1]) == "--version")
    return std::fputs("vorlane " VORLANE_VERSION "\n", stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;

  // Made before the application and gone after it, in reverse order.
  CProcessObjects objects;

  QApplication application(argc, argv);
  application.setApplicationName(QString::fromStdString(ApplicationTitle));
  const std::string startupHelpFile =
      InstalledDataDirectory(RunningProgramDirectory()) + "/" + HelpFileName;

  TVorlane window(objects, startupHelpFile);
  TAbout about(&window);
  window.SetAboutBox(&about);
  window.show();
  try
  {
    application.exec();
  }
  catch (const std::exception& error)
  {
    QMessageBox::critical(nullptr, QString::fromStdString(ApplicationTitle),
                          QString::fromLocal8Bit(error.what()));
  }
  return 0;
}
