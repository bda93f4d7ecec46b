/*
 * Moves the socket's frames as bytes. EncodeFrame lays a 9-byte header (length, kind, id) before
 * the body. WriteAll and ReadFrame loop over send and recv until the whole buffer has moved,
 * retrying on EINTR and treating a zero-byte transfer as a closed stream.
 */
#include "platform/win32/devio_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/store_paths.h"

namespace lv::devio {

std::string SocketPath() { return lv::os::RunDir() + "/" + kSocketName; }

std::vector<std::uint8_t> EncodeFrame(const Frame& frame) {
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderSize + frame.body.size());
  PutU32(out, static_cast<std::uint32_t>(frame.body.size()));
  out.push_back(static_cast<std::uint8_t>(frame.kind));
  PutU32(out, frame.id);
  out.insert(out.end(), frame.body.begin(), frame.body.end());
  return out;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a write to a peer that has gone away fail with an error instead of
    // raising SIGPIPE in this process.
    ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

namespace {
bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}
}  // namespace

bool ReadFrame(int fd, Frame& frame) {
  std::uint8_t header[kHeaderSize];
  if (!ReadAll(fd, header, sizeof header)) return false;
  std::uint32_t length = GetU32(header);
  // Checked before the resize, so a bad header cannot make the body buffer grow past kMaxBody.
  if (length > kMaxBody) return false;
  frame.kind = static_cast<FrameKind>(header[4]);
  frame.id = GetU32(header + 5);
  frame.body.resize(length);
  // An empty body needs no read; frame.body is left empty by the resize.
  return length == 0 || ReadAll(fd, frame.body.data(), length);
}

}  // namespace lv::devio
