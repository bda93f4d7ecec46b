// The operating-system family the programs run on.
//
// The administrator and the COM mapping choose between the behaviour of the
// two Windows families: 1 = 9x family, 2 = NT before version 5, 3 = NT 5 and
// later. Linux behaves as family 3. LV_OSCLASS (1, 2 or 3) overrides the
// answer so that tests can drive the other families' code paths.
#pragma once

namespace lv::os {

// Reads LV_OSCLASS (when it is 1, 2 or 3) or answers 3. Never cached.
int DetectOsClass();

// The family detected on first use; stays the same for the whole run unless
// ResetOsClassForTests is called.
int OsClass();

void ResetOsClassForTests();

}  // namespace lv::os
