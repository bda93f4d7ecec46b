// Bulk data through an open port, for tests.
#pragma once

#include "tests/lvdrv/serial_bytes.h"
#include "platform/win32/devio_raw.h"

namespace lvdrvtest {

// Writes `data` to a port whose device sends everything back and returns
// what came back (reads return on data, so they keep pace with the writes).
Bytes EchoRoundTrip(HANDLE port, const Bytes& data);

}  // namespace lvdrvtest
