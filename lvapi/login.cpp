/*
 * Computes MD5 over a text followed by four bytes, masks short texts by XOR with such a digest,
 * and builds the 40-byte change payload from a tick value. The tick comes from a stored test hook
 * when one is set, else from the OS tick count.
 */
#include "lvapi/login.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/os/clock.h"

namespace lvapi {

namespace {

std::atomic<TickSource> tick_source{nullptr};

}  // namespace

Digest DigestWith(std::string_view text, const std::uint8_t four[4]) {
  std::vector<std::uint8_t> input(text.begin(), text.end());
  input.insert(input.end(), four, four + 4);
  Digest digest{};
  unsigned int length = 0;
  // MD5 cannot fail on a buffer in memory; a zero digest would only make
  // the device refuse the request.
  if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
    digest.fill(0);
  }
  return digest;
}

std::uint32_t MaskTick() {
  TickSource source = tick_source.load();
  return source != nullptr ? source() : lv::os::TickCount();
}

void SetMaskTickForTests(TickSource source) { tick_source.store(source); }

void MaskText(std::string_view key, const std::uint8_t four[4], std::string_view text,
              std::uint8_t out[16]) {
  const Digest digest = DigestWith(key, four);
  std::uint8_t padded[16] = {};
  // Text longer than 16 bytes is cut to 16, and shorter text is padded with zeros, so out is
  // always 16 bytes.
  std::memcpy(padded, text.data(), std::min<std::size_t>(text.size(), 16));
  for (std::size_t i = 0; i < 16; ++i) out[i] = digest[i] ^ padded[i];
}

void PutMaskedChange(std::string_view session_password, std::string_view new_text,
                     std::uint32_t t, std::uint8_t payload[40]) {
  std::uint8_t* le = payload;
  // Example: t 0x01020304 puts 04 03 02 01 at bytes 0..3 and 01 02 03 04 at 20..23. The masked
  // text fills bytes 4..19 and the check digest fills 24..39.
  for (int i = 0; i < 4; ++i) le[i] = static_cast<std::uint8_t>(t >> (8 * i));
  MaskText(session_password, le, new_text, payload + 4);
  std::uint8_t* be = payload + 20;
  for (int i = 0; i < 4; ++i) be[i] = static_cast<std::uint8_t>(t >> (24 - 8 * i));
  const Digest check = DigestWith(new_text, be);
  std::memcpy(payload + 24, check.data(), 16);
}

}  // namespace lvapi
