// Win32-style device calls over lvdrvd's endpoint.
//
// A handle is one stream connection to the daemon. Its reader thread takes
// the completions, which may come back in any order, and hands each to the
// request waiting for it: a synchronous call blocks on it, an overlapped
// one finds it again through GetOverlappedResult.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/os/store_paths.h"
#include "platform/win32/devio.h"
#include "platform/win32/devio_raw.h"
#include "platform/win32/devio_wire.h"

namespace lv::devio {
namespace {

// Kept per thread, as GetLastError is in Windows.
thread_local DWORD t_last_error = 0;

// One request's completion state, shared by the submitting thread, the reader thread and
// by_overlapped_. Finish fills it under Client::mutex_.
struct Pending {
  bool done = false;
  NTSTATUS status = STATUS_PENDING;
  DWORD information = 0;
  std::vector<std::uint8_t> output;
  // Overlapped requests copy their output here on completion.
  void* user_buffer = nullptr;
  DWORD user_size = 0;
  OVERLAPPED* overlapped = nullptr;
};

class Client {
 public:
  // The reader thread starts at once and runs until the socket is shut down or a frame is not a
  // valid completion.
  explicit Client(int fd) : fd_(fd) { reader_ = std::thread([this] { ReadLoop(); }); }
  ~Client() {
    ::shutdown(fd_, SHUT_RDWR);
    reader_.join();
    ::close(fd_);
  }

  std::shared_ptr<Pending> Submit(FrameKind kind, std::vector<std::uint8_t> body, OVERLAPPED* overlapped = nullptr,
                                  void* user_buffer = nullptr, DWORD user_size = 0) {
    auto pending = std::make_shared<Pending>();
    pending->overlapped = overlapped;
    pending->user_buffer = user_buffer;
    pending->user_size = user_size;
    Frame frame{kind, 0, std::move(body)};
    {
      std::lock_guard lock(mutex_);
      // Once the connection has broken, a new request completes at once with
      // STATUS_DEVICE_NOT_CONNECTED and nothing is sent.
      if (broken_) {
        Finish(*pending, STATUS_DEVICE_NOT_CONNECTED, 0, {});
        return pending;
      }
      frame.id = next_id_++;
      // Registered before the frame goes out, so a completion that races the send still finds its
      // request.
      pending_[frame.id] = pending;
      if (overlapped != nullptr) {
        // Overlapped callers see STATUS_PENDING in Internal until Finish writes the final status.
        overlapped->Internal = static_cast<ULONG_PTR>(STATUS_PENDING);
        overlapped->InternalHigh = 0;
        by_overlapped_[overlapped] = pending;
      }
    }
    auto bytes = EncodeFrame(frame);
    // The separate send mutex keeps frames from different threads from interleaving on the stream,
    // without holding mutex_ during the write, so the reader can complete requests meanwhile.
    std::lock_guard send_lock(send_mutex_);
    if (!WriteAll(fd_, bytes.data(), bytes.size())) ::shutdown(fd_, SHUT_RDWR);  // the reader fails all
    return pending;
  }

  void Wait(const std::shared_ptr<Pending>& pending) {
    std::unique_lock lock(mutex_);
    // done_ is notified for every completion. The predicate keeps wakeups meant for other requests
    // from ending this wait.
    done_.wait(lock, [&] { return pending->done; });
  }

  // The overlapped request's result; false when it is still running.
  bool TakeOverlapped(OVERLAPPED* overlapped, bool wait, NTSTATUS& status, DWORD& information) {
    std::unique_lock lock(mutex_);
    auto it = by_overlapped_.find(overlapped);
    // Not tracked: the result was taken before, or the request was refused on a broken connection,
    // so the OVERLAPPED's own fields give the answer.
    if (it == by_overlapped_.end()) {
      status = static_cast<NTSTATUS>(overlapped->Internal);
      information = static_cast<DWORD>(overlapped->InternalHigh);
      return status != STATUS_PENDING;
    }
    auto pending = it->second;
    if (wait) done_.wait(lock, [&] { return pending->done; });
    // With wait false, a request still running leaves its entry for a later call.
    if (!pending->done) return false;
    status = pending->status;
    information = pending->information;
    by_overlapped_.erase(it);
    return true;
  }

  // The ids are copied first so that mutex_ is not held during the writes. A request that
  // completes in between still has its cancel sent.
  void CancelAll() {
    std::vector<std::uint32_t> ids;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, pending] : pending_) ids.push_back(id);
    }
    std::lock_guard send_lock(send_mutex_);
    for (auto id : ids) {
      auto bytes = EncodeFrame(Frame{FrameKind::kCancel, id, {}});
      if (!WriteAll(fd_, bytes.data(), bytes.size())) break;
    }
  }

 private:
  void ReadLoop() {
    Frame frame;
    while (ReadFrame(fd_, frame)) {
      // Anything but a completion with at least its 8-byte status and information header ends the
      // loop and breaks the connection.
      if (frame.kind != FrameKind::kComplete || frame.body.size() < 8) break;
      std::lock_guard lock(mutex_);
      auto it = pending_.find(frame.id);
      if (it == pending_.end()) continue;
      // Body layout: bytes 0 to 3 hold the NTSTATUS, bytes 4 to 7 the information count, and the
      // rest is the output.
      Finish(*it->second, static_cast<NTSTATUS>(GetU32(frame.body.data())), GetU32(frame.body.data() + 4),
             std::vector<std::uint8_t>(frame.body.begin() + 8, frame.body.end()));
      pending_.erase(it);
    }
    // From here on the handle is broken. Every waiting request completes with
    // STATUS_DEVICE_NOT_CONNECTED, and later submits fail at once.
    std::lock_guard lock(mutex_);
    broken_ = true;
    for (auto& [id, pending] : pending_) Finish(*pending, STATUS_DEVICE_NOT_CONNECTED, 0, {});
    pending_.clear();
  }

  // Called with mutex_ held.
  void Finish(Pending& pending, NTSTATUS status, DWORD information, std::vector<std::uint8_t> output) {
    pending.status = status;
    pending.information = information;
    pending.output = std::move(output);
    // Overlapped output goes straight into the caller's buffer, cut to user_size: 100 bytes
    // returned into a 64-byte buffer copy 64, while information keeps the reported count.
    if (pending.user_buffer != nullptr && !pending.output.empty()) {
      std::memcpy(pending.user_buffer, pending.output.data(), std::min<std::size_t>(pending.user_size, pending.output.size()));
    }
    if (pending.overlapped != nullptr) {
      // Widened through DWORD so that a negative NTSTATUS is not sign-extended into the upper half
      // of Internal.
      pending.overlapped->Internal = static_cast<ULONG_PTR>(static_cast<DWORD>(status));
      pending.overlapped->InternalHigh = information;
    }
    pending.done = true;
    // notify_all, because several threads may wait on different requests of one handle.
    done_.notify_all();
  }

  int fd_;
  std::thread reader_;
  std::mutex mutex_;
  std::mutex send_mutex_;
  std::condition_variable done_;
  std::map<std::uint32_t, std::shared_ptr<Pending>> pending_;
  std::map<OVERLAPPED*, std::shared_ptr<Pending>> by_overlapped_;
  std::uint32_t next_id_ = 1;
  bool broken_ = false;
};

std::mutex g_handles_mutex;
// A HANDLE is the Client pointer itself, and only pointers in this set are used, so a closed or
// made-up handle is refused.
std::set<Client*> g_handles;

Client* Lookup(HANDLE handle) {
  std::lock_guard lock(g_handles_mutex);
  auto* client = static_cast<Client*>(handle);
  return g_handles.count(client) != 0 ? client : nullptr;
}

// The daemon's socket, in a run folder that only this user can change:
// in any other, someone else's program could be listening.
int ConnectToDaemon(NTSTATUS& status) {
  // The status for every failure below except a refused folder.
  status = STATUS_OBJECT_NAME_NOT_FOUND;
  std::string why;
  const std::string folder = lv::os::RunDir();
  if (lv::os::CheckPrivateDir(folder, &why) == lv::os::FolderState::kRefused) {
    status = STATUS_ACCESS_DENIED;
    static std::once_flag said;
    // Said once per process, since every open would fail the same way.
    std::call_once(said, [&] {
      std::fprintf(stderr, "lorvane: %s\n", lv::os::RefusedFolderText("run", folder, why).c_str());
    });
    return -1;
  }
  std::string path = SocketPath();
  sockaddr_un address{};
  // The path and its terminating zero must fit in sun_path, hence the >= test.
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The given values as u32 fields in order, then the raw tail bytes. For example, {code, 16} plus 4
// input bytes make a 12-byte body.
std::vector<std::uint8_t> U32Body(std::initializer_list<std::uint32_t> values, const void* tail = nullptr,
                                  std::size_t tail_size = 0) {
  std::vector<std::uint8_t> body;
  for (auto value : values) PutU32(body, value);
  const auto* bytes = static_cast<const std::uint8_t*>(tail);
  if (tail_size > 0) body.insert(body.end(), bytes, bytes + tail_size);
  return body;
}

RawResult RunSync(HANDLE handle, FrameKind kind, std::vector<std::uint8_t> body) {
  RawResult result;
  Client* client = Lookup(handle);
  if (client == nullptr) {
    result.status = STATUS_INVALID_PARAMETER;
    return result;
  }
  auto pending = client->Submit(kind, std::move(body));
  client->Wait(pending);
  result.status = pending->status;
  result.information = pending->information;
  result.output = std::move(pending->output);
  return result;
}

// Finishes a Win32 call from a request's status.
BOOL Report(NTSTATUS status) {
  t_last_error = NtStatusToWin32Error(status);
  // NT_SUCCESS accepts STATUS_PENDING, but no result exists yet, so it gives FALSE.
  return NT_SUCCESS(status) && status != STATUS_PENDING ? TRUE : FALSE;
}

// Runs a request the Win32 way: overlapped requests return FALSE with
// ERROR_IO_PENDING and finish in GetOverlappedResult; others wait.
BOOL Issue(HANDLE handle, FrameKind kind, std::vector<std::uint8_t> body, void* out, DWORD out_size, LPDWORD count,
           LPOVERLAPPED overlapped) {
  Client* client = Lookup(handle);
  if (client == nullptr) {
    t_last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (overlapped != nullptr) {
    // The reader thread fills out on completion, so the buffer and the OVERLAPPED must stay valid
    // until the result is taken. count is not set here.
    client->Submit(kind, std::move(body), overlapped, out, out_size);
    t_last_error = ERROR_IO_PENDING;
    return FALSE;
  }
  auto pending = client->Submit(kind, std::move(body));
  client->Wait(pending);
  // Output beyond out_size is dropped, while count still gets the reported information.
  if (out != nullptr && !pending->output.empty()) {
    std::memcpy(out, pending->output.data(), std::min<std::size_t>(out_size, pending->output.size()));
  }
  if (count != nullptr) *count = pending->information;
  return Report(pending->status);
}

}  // namespace

HANDLE RawOpen(const std::string& name, NTSTATUS& status) {
  int fd = ConnectToDaemon(status);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // The reader starts before the open request, since the open's own completion arrives through it.
  auto* client = new Client(fd);
  auto pending = client->Submit(FrameKind::kOpen, std::vector<std::uint8_t>(name.begin(), name.end()));
  client->Wait(pending);
  status = pending->status;
  if (!NT_SUCCESS(status)) {
    // Deleting the client shuts it down and joins its reader. A failed handle never enters
    // g_handles.
    delete client;
    return INVALID_HANDLE_VALUE;
  }
  std::lock_guard lock(g_handles_mutex);
  g_handles.insert(client);
  return client;
}

RawResult RawIoctl(HANDLE handle, DWORD code, const std::vector<std::uint8_t>& input, DWORD output_length) {
  return RunSync(handle, FrameKind::kIoctl, U32Body({code, output_length}, input.data(), input.size()));
}
RawResult RawRead(HANDLE handle, DWORD length) { return RunSync(handle, FrameKind::kRead, U32Body({length})); }
RawResult RawWrite(HANDLE handle, const std::vector<std::uint8_t>& data) {
  return RunSync(handle, FrameKind::kWrite, data);
}
RawResult RawFlush(HANDLE handle) { return RunSync(handle, FrameKind::kFlush, {}); }
RawResult RawQueryInformation(HANDLE handle, DWORD information_class, DWORD output_length) {
  return RunSync(handle, FrameKind::kQueryInfo, U32Body({information_class, output_length}));
}
RawResult RawSetInformation(HANDLE handle, DWORD information_class, const std::vector<std::uint8_t>& input) {
  return RunSync(handle, FrameKind::kSetInfo, U32Body({information_class}, input.data(), input.size()));
}

}  // namespace lv::devio

using namespace lv::devio;

// Access, sharing, creation and flag arguments are ignored. Overlapped behaviour depends only on
// passing an OVERLAPPED to each call.
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  if (name == nullptr) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  NTSTATUS status = STATUS_SUCCESS;
  HANDLE handle = RawOpen(name, status);
  t_last_error = NtStatusToWin32Error(status);
  return handle;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                     LPDWORD returned, LPOVERLAPPED overlapped) {
  // The 8-byte code and length header plus the input must fit one frame body.
  if (in_size > kMaxBody - 8 || (in == nullptr && in_size != 0)) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // Without an out buffer, zero output bytes are asked for. Otherwise the request is capped at
  // kMaxOutput.
  return Issue(device, FrameKind::kIoctl, U32Body({code, out == nullptr ? 0 : std::min<DWORD>(out_size, kMaxOutput)}, in, in_size), out, out_size,
               returned, overlapped);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (buffer == nullptr && size != 0) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // The length asked of the daemon is capped at kMaxOutput, so a larger buffer receives at most
  // that many bytes.
  return Issue(file, FrameKind::kRead, U32Body({std::min<DWORD>(size, kMaxOutput)}), buffer, size, read, overlapped);
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if ((buffer == nullptr && size != 0) || size > kMaxBody) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  return Issue(file, FrameKind::kWrite, std::vector<std::uint8_t>(bytes, bytes + size), nullptr, 0, written,
               overlapped);
}

BOOL FlushFileBuffers(HANDLE file) { return Issue(file, FrameKind::kFlush, {}, nullptr, 0, nullptr, nullptr); }

BOOL CancelIo(HANDLE file) {
  Client* client = Lookup(file);
  if (client == nullptr) {
    t_last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  // Returns without waiting. The cancelled requests finish with whatever status their completions
  // carry.
  client->CancelAll();
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait) {
  Client* client = Lookup(file);
  if (client == nullptr || overlapped == nullptr) {
    t_last_error = client == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  NTSTATUS status = STATUS_PENDING;
  DWORD information = 0;
  // Fails with ERROR_IO_INCOMPLETE only when wait is FALSE and the request is still running.
  if (!client->TakeOverlapped(overlapped, wait != FALSE, status, information)) {
    t_last_error = ERROR_IO_INCOMPLETE;
    return FALSE;
  }
  if (transferred != nullptr) *transferred = information;
  return Report(status);
}

BOOL CloseHandle(HANDLE handle) {
  Client* client = nullptr;
  {
    std::lock_guard lock(g_handles_mutex);
    client = static_cast<Client*>(handle);
    // Removed first, so other threads' Lookup fails from now on, and a second CloseHandle gets
    // ERROR_INVALID_HANDLE.
    if (g_handles.erase(client) == 0) {
      t_last_error = ERROR_INVALID_HANDLE;
      return FALSE;
    }
  }
  // Close runs the driver's cleanup and close before the handle goes.
  client->Wait(client->Submit(FrameKind::kClose, {}));
  // Deleting shuts the socket and joins the reader, which fails any request still pending.
  delete client;
  return TRUE;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD error) { t_last_error = error; }
