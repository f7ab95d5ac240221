// The life of the process after start-up: it goes on while any form is
// loaded, shown or hidden (a hidden start form of a scheduled run keeps it
// alive), and ends when the last one has been unloaded.
#pragma once

namespace qxd {

// Handles the application's events until no form is loaded.
void RunWhileFormsLoaded();

}  // namespace qxd
