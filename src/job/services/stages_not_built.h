#pragma once
// Stages of a job that are not built yet, declared for the driver and the
// subsystems that call them. Each has its stand-in among the lines of
// src/not_built/stand_ins.cpp; building one moves its declaration to its
// subsystem's header and deletes that line.
namespace tolvana {

// ---- zone optimiser ----
void RunZoneOptimizer();
void RunZoneOptimizerForSizeTest();  // on the AutoResize sample script

}  // namespace tolvana
