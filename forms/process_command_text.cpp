/*
 * An optional override kept in a function-local static wins over the application's arguments;
 * while it is empty, each call rebuilds the text from them.
 */
#include "forms/process_command_text.h"

#include <QCoreApplication>
#include <QStringList>
#include <optional>

namespace qxd {
namespace {

std::optional<std::string>& Stored() {
  static std::optional<std::string> text;
  return text;
}

}  // namespace

std::string ProcessCommandText() {
  if (Stored()) return *Stored();
  QStringList args = QCoreApplication::arguments();
  // The first argument names the program itself.
  if (!args.isEmpty()) args.removeFirst();
  return args.join(QLatin1Char(' ')).toStdString();
}

void SetProcessCommandText(const std::string& text) { Stored() = text; }

void ClearProcessCommandText() { Stored().reset(); }

}  // namespace qxd
