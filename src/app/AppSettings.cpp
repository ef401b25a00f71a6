/*
 * Opens the settings store under fixed organisation and application names, so every caller shares
 * one store.
 */
#include "app/AppSettings.h"

namespace
{
const char* const SettingsOrganisation = "Vorlane";
const char* const SettingsApplication = "Vorlane";
} // namespace

QSettings VorlaneSettings()
{
  return QSettings(QString::fromLatin1(SettingsOrganisation), QString::fromLatin1(SettingsApplication));
}
