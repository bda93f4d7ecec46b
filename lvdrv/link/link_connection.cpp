/*
 * Gives each connection a non-blocking eventfd wake-up and closes it and any socket on
 * destruction.
 */
#include "lvdrv/link/link_connection.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace lvdrv::link {

LinkConnection::LinkConnection() { wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

LinkConnection::~LinkConnection() {
  if (fd >= 0) ::close(fd);
  if (wake_fd >= 0) ::close(wake_fd);
}

}  // namespace lvdrv::link
