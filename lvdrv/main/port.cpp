#include "lvdrv/main/port.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace lvdrv {

PortExtension::PortExtension() { abort_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

PortExtension::~PortExtension() {
  if (abort_fd >= 0) ::close(abort_fd);
}

}  // namespace lvdrv
