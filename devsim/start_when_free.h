// Starting an emulator server whose fixed port another program on the host
// may hold for a moment (a parallel test run): retry while the port is in use.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace devsim {

// Makes the server with `make` and starts it, again every 100 ms while Start
// reports the address in use, for at most `limit`. Returns Start's last
// error text (empty on success); `server` holds the last server made.
template <class Server, class Make>
std::string StartWhenPortFree(std::unique_ptr<Server>& server, Make make,
                              std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  std::string error;
  for (;;) {
    server = make();
    error = server->Start();
    if (error.find("in use") == std::string::npos || std::chrono::steady_clock::now() >= give_up) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace devsim
