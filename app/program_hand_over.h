// The maintenance as it passes between the tool and the programs it starts:
// a new start does not take over a maintenance that a started program carries
// on, and a continuation that inherited the maintenance takes it over.
#pragma once

namespace qxd {

// Takes "Maintenance" for a run that begins a maintenance (modes 0, -2, -4,
// -5): false, with a run-log line, while a program started for a maintenance
// still carries one (even when the lock row would let this start in).
bool TakeMaintenanceLock();

// At the beginning of start-up: a continuation or relaunch (-1, -3) started by
// the program that carried the maintenance takes the hand-over over.
void AdoptHandOverAtStart();

// Whether a continuation or relaunch that ends before its run mode leaves a
// maintenance that it continues: it inherited the hand-over, or it holds the
// instance lock (taken now when the end comes before the single-instance
// check) while no program carries one, so the lock row can only be that of
// the maintenance it was to go on with.
bool EndLeavesContinuedMaintenance();

// Releases "Maintenance" and the hand-over of this process; the system database
// is opened for it when start-up has not opened it yet. A release that cannot
// be done is named in the run log.
void ReleaseMaintenanceOfThisRun();

}  // namespace qxd
