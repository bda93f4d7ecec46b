// Fixture of the session tests: devsim's engine and its session server on
// loopback, a device with a password, and helpers to read what the device
// received.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <string>

#include "devsim/session/session_server.h"
#include "lvapi/handle_table.h"
#include "lvapi/login.h"
#include "lvapi_fixture.h"
#include "query_bytes.h"

namespace lvtest {

inline constexpr const char* kPassword = "secret";

// MD5 of text and four bytes, computed here rather than by the library.
inline Bytes Md5(const std::string& text, const std::uint8_t* four) {
  Bytes input(text.begin(), text.end());
  input.insert(input.end(), four, four + 4);
  Bytes digest(16);
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

inline Bytes Xor16(const Bytes& a, const Bytes& b) {
  Bytes out(16);
  for (std::size_t i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
  return out;
}

class SessionTest : public LvapiTest {
 protected:
  void TearDown() override {
    lvapi::SetMaskTickForTests(nullptr);
    if (server_) server_->Stop();
    LvapiTest::TearDown();
  }

  // Starts `count` devices with sessions; device 0 has kPassword. The
  // restart and flash times are devsim's own (scaled) unless given.
  devsim::session::SessionServer& StartSessions(int count = 1, int restart_ms = -1) {
    StartDevices(count);
    engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
      std::strcpy(s.password, kPassword);
    });
    devsim::session::SessionOptions options;
    for (int i = 0; i < count; ++i) options.devices.push_back(i);
    if (restart_ms >= 0) options.restart_ms = restart_ms;
    server_ = std::make_unique<devsim::session::SessionServer>(*engine_, options);
    std::string error = server_->Start();
    EXPECT_EQ(error, "");
    return *server_;
  }

  // An attached handle to device 0, logged in.
  int LoggedIn(int timeout_ms = 200, int retries = 1) {
    int h = Attach(RecordOf(0), timeout_ms, retries);
    EXPECT_EQ(dsc_Login(h, kPassword), 1);
    return h;
  }

  std::vector<Bytes> Received() const {
    std::vector<Bytes> all;
    for (const auto& r : server_->Requests()) all.push_back(r.bytes);
    return all;
  }
  std::size_t ReceivedCount() const { return server_->Requests().size(); }
  Bytes LastReceived() const {
    auto all = Received();
    return all.empty() ? Bytes{} : all.back();
  }

  std::array<std::uint8_t, 4> ChallengeOf(int h) {
    std::uint32_t challenge = 0;
    lvapi::HandleTable::Instance().Modify(h, [&](lvapi::Slot& s) { challenge = s.challenge; });
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &challenge, 4);
    return bytes;
  }

  std::unique_ptr<devsim::session::SessionServer> server_;
};

}  // namespace lvtest
