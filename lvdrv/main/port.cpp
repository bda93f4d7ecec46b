#include "lvdrv/main/port.h"

#include "lvdrv/serial/serial.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace lvdrv {

PortExtension::PortExtension() : write_timeout_dpc([this] { serial::TeskWriteTimeout(*this); }) {
  abort_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bridge_attention = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PortExtension::~PortExtension() {
  for (int fd : {abort_fd, bridge_attention}) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace lvdrv
