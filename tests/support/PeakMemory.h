// PeakMemory: how far this process's resident memory has risen, for tests that hand the game
// files declaring gigabytes and check it never took them.
#pragma once

// The process's highest resident set so far, in megabytes (it never goes down).
long peakResidentMegabytes();
