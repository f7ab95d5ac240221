/*
 * One QPointer, shared by the whole process, holds the form noted last. It turns null when that
 * form is destroyed, so a later form at the same address still counts as a change.
 */
#include "forms/form_activation.h"

#include <QPointer>

#include "forms/widgets/form.h"  // QPointer needs the complete type

namespace qxd {
namespace {

QPointer<const Form>& Last() {
  static QPointer<const Form> last;
  return last;
}

}  // namespace

bool NoteFormActivated(const Form* form) {
  const bool changed = Last().data() != form;
  Last() = form;
  return changed;
}

void ForgetFormActivation(const Form* form) {
  if (Last().data() == form) Last() = nullptr;
}

}  // namespace qxd
