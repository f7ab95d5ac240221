// Qt's own texts (the folder browser, the standard buttons of boxes) in the
// language of the tool's forms, from Qt's Japanese translations.
#pragma once

#include <QString>

namespace qxd {

// Installs Qt's Japanese translations ("qtbase_ja.qm" in folder, by default
// Qt's translations folder) into the application, once; later calls do nothing.
// False when the file is not there or does not load: Qt's texts stay English.
bool InstallQtTranslations(const QString& folder = {});

}  // namespace qxd
