/*
 * Makes and closes the port extension's two own eventfds; EventsMade also checks the two
 * connections' wake descriptors.
 */
#include "lvdrv/main/port.h"

#include "lvdrv/serial/serial.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace lvdrv {

PortExtension::PortExtension() : write_timeout_dpc([this] { serial::TeskWriteTimeout(*this); }) {
  abort_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bridge_attention = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool PortExtension::EventsMade() const {
  return abort_fd >= 0 && bridge_attention >= 0 && data.wake_fd >= 0 && command.wake_fd >= 0;
}

// Only the two descriptors made here are closed; a failed eventfd left -1.
PortExtension::~PortExtension() {
  for (int fd : {abort_fd, bridge_attention}) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace lvdrv
