// The main window as the program makes it, for the offscreen window tests:
// over a site list and a terrain folder, with its About box when asked for,
// shown and active. Also the site list's clicks as a user makes them.
#pragma once

#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QListWidget>
#include <QTest>

#include <memory>
#include <string>

// False when the window never became active.
inline bool OpenMainWindow(std::unique_ptr<CProcessObjects>& objects,
                           std::unique_ptr<TVorlane>& window, std::unique_ptr<TAbout>* about,
                           const std::string& sitesPath, const std::string& terrainDir)
{
  objects = std::make_unique<CProcessObjects>(sitesPath, terrainDir);
  window = std::make_unique<TVorlane>(*objects, "/nowhere/vorlane.hlp");
  if (about != nullptr)
  {
    *about = std::make_unique<TAbout>(window.get());
    window->SetAboutBox(about->get());
  }
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window.get());
}

// A click in the middle of a row of the site list.
inline void ClickSiteRow(TVorlane& window, int row)
{
  QListWidget* sites = window.Sites;
  QTest::mouseClick(sites->viewport(), Qt::LeftButton, {},
                    sites->visualItemRect(sites->item(row)).center());
}
