#include "engine/download_option.h"

#include "engine/views.h"
#include "log/messages.h"
#include "settings/registry.h"
#include "sys/files.h"

namespace qxd {

void DownloadOption(std::string& path, short& mode) {
  ErrorTriple read(true);
  Registry(nullptr, "Mainte", "2", kRegistryRead, read);
  if (read.Ok()) {
    path = Aw(2);
  } else {
    Aw(2).clear();
  }

  if (!FolderChoose(1, path) || path.empty()) {
    mode = -1;
    return;
  }
  if (path.back() != '/') path += '/';
  Aw(2) = path;

  const DownloadOutcome outcome = Download().Download(StartForm().ServerChoice());
  if (outcome.cancelled) {
    mode = -1;
  } else if (outcome.listed != 0) {
    ErrorTriple write(true);
    Registry(nullptr, "Mainte", "2", kRegistryWrite, write);
    mode = 0;
  } else {
    mode = -2;
  }
}

}  // namespace qxd
