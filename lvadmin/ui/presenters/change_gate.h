// The last state a view was given, so that a periodic refresh writes the
// view only when what it shows has changed (the main window's 100 ms
// message tick over the status bar and the actions' enabled states).
#pragma once

#include <cstddef>
#include <optional>

namespace lv::ui {

template <typename State>
class ChangeGate {
 public:
  // True, and the state kept, when it differs from the last one kept (or
  // none was kept yet).
  bool Changed(const State& state) {
    if (last_ && *last_ == state) return false;
    last_ = state;
    ++changes_;
    return true;
  }
  // How often Changed returned true.
  std::size_t Changes() const { return changes_; }

 private:
  std::optional<State> last_;
  std::size_t changes_ = 0;
};

}  // namespace lv::ui
