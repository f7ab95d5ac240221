#include "app/process_lifetime.h"

#include <QCoreApplication>

#include "forms/widgets/form.h"

namespace qxd {

void RunWhileFormsLoaded() {
  // Each pass blocks until events arrive and returns after handling them, so
  // the unload of the last form is seen right after the event that caused it.
  while (!LoadedForms().empty())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace qxd
