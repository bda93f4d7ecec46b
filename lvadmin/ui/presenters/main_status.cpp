/*
 * Builds the main window's status-bar panels, the function panel's title and the window caption
 * from message texts and a snapshot of counts and timer state. BuildMainStatus picks the count
 * text for the current function, adds a running or stopped prefix for the three timed functions,
 * and fills the start and duration panels only while that timer runs.
 */
#include "lvadmin/ui/presenters/main_status.h"

#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

namespace {
constexpr int kProgramTitle = 402;

// Joins the count and the tag's text with one space, e.g. 3 and the "Port(s)" tag give "3
// Port(s)".
std::string Count(std::size_t n, const core::MessageTexts& t, int tag) {
  return std::to_string(n) + " " + t.GetTagStringText(tag);
}
}  // namespace

std::string FunctionTreeText(const core::MessageTexts& texts, int function) {
  // The function index is added to the first function tag, so function 0..4 reads tags 82..86,
  // e.g. kFuncIpReport (4) reads tag 86.
  return texts.GetTagStringText(kTagFirstFunction + function);
}

std::string MainCaption(const core::MessageTexts& texts, int function) {
  return texts.GetProgramText(kProgramTitle) + "-" + FunctionTreeText(texts, function);
}

// Example: a running Server Monitor with 2 targets gives a bar of "<tree text> - <Running> - 2
// <Modules>", panel 1 "<start> Started" and panel 2 the duration text; the IP report omits "
// Started". An unknown function leaves the text empty, so the bar ends in " - ".
MainStatusTexts BuildMainStatus(const core::MessageTexts& t, const MainStatusInput& in) {
  MainStatusTexts out;
  out.panels[0] = "Now: " + in.now_text;
  std::string text;
  bool timed = false;
  switch (in.function) {
    case kFuncConfiguration: text = Count(in.managed_count, t, kTagModules); break;
    case kFuncServerMonitor: text = Count(in.monitor_count, t, kTagModules); timed = true; break;
    case kFuncPortMonitor: text = Count(in.port_monitor_count, t, kTagPorts); timed = true; break;
    case kFuncComMapping: text = Count(in.com_rows, t, kTagCom); break;
    case kFuncIpReport:
      text = t.GetTagStringText(kTagPort) + ":" + std::to_string(in.ip_report_port) + " - " +
             std::to_string(in.ip_report_rows);
      timed = true;
      break;
    default: break;
  }
  if (timed) {
    if (in.running) {
      text = t.GetTagStringText(kTagRunning) + " - " + text;
      out.panels[1] = in.start_time_text + (in.function == kFuncIpReport ? "" : " Started");
      out.panels[2] = core::DurationText(in.running_days);
    } else {
      text = t.GetTagStringText(kTagStopped) + " - " + text;
    }
  }
  out.function_bar = FunctionTreeText(t, in.function) + " - " + text;
  return out;
}

}  // namespace lv::ui
