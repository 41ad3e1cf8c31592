#pragma once

// What one PDF engine process may take, all in one place. An engine past one of these limits is
// ended, and the service goes on with a fresh one.
namespace enginelimits {

// Between two work items the engine says it is alive this often.
constexpr int HeartbeatMs = 1000;
// An engine that has not been heard of for this long while a load (or the reading again of a
// changed file) is out has stalled on that file, which is then given up.
constexpr int LoadMs = 8000;
// The same for any other work item: one page render, one page of a search. A page dense with
// hits takes seconds to search on a slow machine.
constexpr int WorkMs = 15000;
// The address space of an engine process: its code, the largest page image (64 MiB) a few times
// over, the engine's decoded page images, with room to spare. A page that inflates beyond it ends
// the engine instead of the machine's memory.
constexpr unsigned long long AddressSpaceBytes = 2ull << 30;
// The scheduling priority (nice value) of the engine for thumbnails and search: on two cores it takes
// what the engine for the audience's pages leaves.
constexpr int BackgroundNice = 5;
// A background engine silent past its budget while it had less than half of that in processor
// time was starved by busier processes, not stuck; it is given the budget again, this many times
// at most.
constexpr int StarvedRounds = 4;
// The argument that starts an engine at that priority.
constexpr const char *BackgroundArgument = "--background";
// Engines ending in a row before they were heard of at all: the engine cannot run here, and the
// service stops starting it.
constexpr int FailedStarts = 3;

} // namespace enginelimits
