// The main window as the program makes it, for the offscreen window tests:
// over a site list and a terrain folder, with its About box when asked for,
// shown and active. Also the site list's clicks, the notation's choice and
// typing as a user makes them, and the windows beside placed afresh.
#pragma once

#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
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

// A choice of the input's notation as the drop-down sends it.
inline void ChooseFormat(TVorlane& window, int index)
{
  window.FORMAT->setCurrentIndex(index);
  emit window.FORMAT->activated(index);
}

// Types text over what the input holds.
inline void TypeInput(TVorlane& window, const QString& text)
{
  window.BaseLocator->clear();
  QTest::keyClicks(window.BaseLocator, text);
}

// The windows beside the main one open as at the first run of all: where
// they were left is forgotten.
inline void ForgetSidePlaces()
{
  QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).remove(QStringLiteral("windows"));
}
