// The help viewer program, installed in the Windows folder under the names
// "HH.EXE" and "KeyHH.EXE". It shows one topic of a compiled help file by
// context number and runs until its window is closed:
//   HH.EXE -mapid <number> [mk:@MSITStore:|ms-its:]<file>
//   KeyHH.EXE -win -#mapid <number> <file>
#include <QApplication>
#include <QWidget>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "hhctrl/html_help_api.h"

extern "C" hhctrl::HhWindow HtmlHelpA(hhctrl::HhWindow, const char*, unsigned, std::uintptr_t);

namespace {

struct Request {
  std::uint32_t context = 0;
  std::string file;
};

bool ParseRequest(int argc, char** argv, Request* request) {
  int i = 1;
  if (i < argc && std::string_view(argv[i]) == "-win") ++i;
  if (i + 3 != argc) return false;
  const std::string_view option(argv[i]);
  if (option != "-mapid" && option != "-#mapid") return false;
  const std::string_view number(argv[i + 1]);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), request->context);
  if (error != std::errc() || end != number.data() + number.size()) return false;
  request->file = argv[i + 2];
  return !request->file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (!ParseRequest(argc, argv, &request)) {
    std::fprintf(stderr, "usage: %s [-win] -mapid|-#mapid <context number> <help file>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const hhctrl::HhWindow window = HtmlHelpA(0, request.file.c_str(), hhctrl::HH_HELP_CONTEXT, request.context);
  QWidget* viewer = window != 0 ? QWidget::find(static_cast<WId>(window)) : nullptr;
  if (viewer == nullptr) {
    std::fprintf(stderr, "%s: topic %u of %s cannot be shown\n", argv[0], request.context, request.file.c_str());
    return 1;
  }
  viewer->setAttribute(Qt::WA_QuitOnClose, true);
  const int code = QApplication::exec();
  HtmlHelpA(0, nullptr, hhctrl::HH_CLOSE_ALL, 0);
  return code;
}
