// Which requesters devsim answers: 127.0.0.0/8, plus prefixes named for a
// test's own network namespace. Everything else is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct Prefix {
  std::uint32_t addr = 0;  // network order
  int length = 0;
  bool Contains(std::uint32_t candidate) const;
};

// "a.b.c.d/n"; false when malformed.
bool ParsePrefix(const std::string& text, Prefix* prefix);

class SourceFilter {
 public:
  SourceFilter();  // loopback only
  void Allow(const Prefix& prefix) { allowed_.push_back(prefix); }
  bool Allows(std::uint32_t source) const;

 private:
  std::vector<Prefix> allowed_;
};

}  // namespace devsim
