/*
 * Parses the dotted application version; fewer than three parts or a non-numeric one yields the
 * struct's defaults.
 */
#include "forms/program_version.h"

#include <QCoreApplication>
#include <QStringList>

namespace qxd {

ProgramVersion TheProgramVersion() {
  ProgramVersion v;
  const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  if (parts.size() < 3) return v;
  bool ok[3] = {};
  const int n[3] = {parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
  if (!ok[0] || !ok[1] || !ok[2]) return v;
  return ProgramVersion{n[0], n[1], n[2]};
}

}  // namespace qxd
