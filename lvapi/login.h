// The digests of the session: the login response to a challenge, and the
// masks under which a new password, private key or mail password travels.
// MD5 comes from OpenSSL's EVP interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lvapi {

using Digest = std::array<std::uint8_t, 16>;

// MD5 over text (without a terminating zero) followed by four bytes.
Digest DigestWith(std::string_view text, const std::uint8_t four[4]);

// The millisecond tick that masked requests carry; tests fix it.
std::uint32_t MaskTick();
using TickSource = std::uint32_t (*)();
void SetMaskTickForTests(TickSource source);  // nullptr: the real tick

// MD5(key, four) XOR text zero-padded to 16 bytes (at most 15 characters
// of text are taken when cap15 is set, else at most 16).
void MaskText(std::string_view key, const std::uint8_t four[4], std::string_view text,
              std::uint8_t out[16]);

// The 40-byte payload that changes a password (command 17) or the private
// key (command 10): t little-endian, the masked text, t big-endian and the
// digest of the new text.
void PutMaskedChange(std::string_view session_password, std::string_view new_text,
                     std::uint32_t t, std::uint8_t payload[40]);

}  // namespace lvapi
