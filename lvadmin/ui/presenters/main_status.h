// What the main window's 100 ms message timer writes besides draining the
// logs: the three status-bar panels and the function panel's title.
#pragma once

#include <cstdint>
#include <string>

#include "lvadmin/core/texts/message_texts.h"

namespace lv::ui {

inline constexpr int kFunctionCount = 5;
enum Function : int {
  kFuncConfiguration = 0,
  kFuncServerMonitor = 1,
  kFuncPortMonitor = 2,
  kFuncComMapping = 3,
  kFuncIpReport = 4,
};

// Tree texts: Tag String 82..86.
std::string FunctionTreeText(const core::MessageTexts& texts, int function);
// "Lorvane Administrator-<tree text>".
std::string MainCaption(const core::MessageTexts& texts, int function);

struct MainStatusInput {
  int function = 0;
  std::size_t managed_count = 0;
  std::size_t monitor_count = 0;
  std::size_t port_monitor_count = 0;
  std::size_t com_rows = 0;
  std::size_t ip_report_rows = 0;
  std::int32_t ip_report_port = 0;
  // Running state and start texts of the function's timer (monitors, IP report).
  bool running = false;
  std::string start_time_text;   // date-time text of the start
  double running_days = 0;       // now - start, in days
  std::string now_text;          // the current date and time
};

struct MainStatusTexts {
  std::string panels[3];
  std::string function_bar;  // caption of the function panel's title
  bool operator==(const MainStatusTexts&) const = default;
};

MainStatusTexts BuildMainStatus(const core::MessageTexts& texts, const MainStatusInput& in);

}  // namespace lv::ui
