// Where every Vorlane window keeps what it remembers between runs (the
// rotator's daemon, OSTN15, the side windows' places): one QSettings store,
// read and written without the locale. A store that cannot be written loses
// only the remembered values, never the run.
#pragma once

#include <QSettings>

QSettings VorlaneSettings();
