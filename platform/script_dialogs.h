// Dialogs answered from a script file instead of a user, for whole runs of the
// tool driven by a test or a demo: the forms are real windows, the message
// boxes and the folder browser are answered from QXD_DIALOG_SCRIPT and every
// one is recorded in QXD_DIALOG_LOG.
//
// Script lines, used in order: "answer N" answers the next box with code N
// (1 OK, 2 Cancel, 6 Yes, 7 No), "folder PATH" the next folder browser ("folder"
// alone cancels it). A box without a scripted answer gets its first button, a
// browser without one is cancelled. Log lines (UTF-8, "\r" and "\n" written as
// "\\r" and "\\n"): "box<TAB>title<TAB>icon<TAB>text<TAB>answer", "beep",
// "folder<TAB>prompt<TAB>start<TAB>answer".
#pragma once

#include <memory>

#include "platform/dialogs.h"

namespace qxd {

// The scripted dialogs when QXD_DIALOG_SCRIPT or QXD_DIALOG_LOG is set, else null.
std::unique_ptr<Dialogs> ScriptDialogsFromEnvironment();

}  // namespace qxd
