// When a form's Activate handler runs. The platform reports a window becoming
// active also when the user comes back from a message box or from another
// program; the forms' Activate handlers expect it only when the active form of
// this program changes to them (first shown, or coming from another of its
// forms). Each form notes its activations here and acts only on a change.
#pragma once

namespace qxd {

class Form;

// Notes that form became the active window; true when the form noted before
// was another one (or none, or one that has gone).
bool NoteFormActivated(const Form* form);
// Forgets the form noted last (tests; a form that unloads).
void ForgetFormActivation(const Form* form);

}  // namespace qxd
