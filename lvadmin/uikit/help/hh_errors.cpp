/*
 * Turns a system error number into a message in three lookups: kErrnoCodes maps the errno to a
 * Windows error code, kErrorTexts maps that code to a string-table number, and the core string
 * table gives the text. ReportError pairs a warning box with a debug-log trace.
 */
#include "lvadmin/uikit/help/hh_errors.h"

#include <cerrno>

#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/uikit/help/hh_debug_log.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "lvadmin/uikit/help/help_services.h"

namespace lv::uikit {
namespace {

struct ErrorRow {
  int windows_error;
  int text_id;
};

// Several codes may share one text. The lookup is a linear scan and the first match wins.
constexpr ErrorRow kErrorTexts[] = {
    {2, 65524},    {3, 65525},    {5, 65526},    {8, 65527},    {19, 65528},   {21, 65529},
    {32, 65530},   {33, 65530},   {39, 65531},   {112, 65531},  {1150, 65532}, {1151, 65533},
    {276, 65534},  {1005, 65534}, {1392, 65534}, {1393, 65534}, {1009, 65535}, {1358, 65535},
};
constexpr int kGeneralFailure = 65504;

struct ErrnoRow {
  int error_number;
  int windows_error;
};

// Several errno values may map to one Windows code. An unlisted errno yields 0, which kErrorTexts
// does not hold, so its text is the general-failure one.
constexpr ErrnoRow kErrnoCodes[] = {
    {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},     {EACCES, 5},    {EPERM, 5},
    {ENOMEM, 8},   {EROFS, 19},   {ENXIO, 21},       {ENODEV, 21},   {EBUSY, 32},    {ETXTBSY, 32},
    {ENOSPC, 39},  {EDQUOT, 39},  {ENOEXEC, 1151},   {ELIBBAD, 1151}, {EIO, 1392},
};

}  // namespace

int ErrorTextId(int windows_error) {
  for (const ErrorRow& row : kErrorTexts) {
    if (row.windows_error == windows_error) return row.text_id;
  }
  return kGeneralFailure;
}

int WindowsErrorOf(int error_number) {
  for (const ErrnoRow& row : kErrnoCodes) {
    if (row.error_number == error_number) return row.windows_error;
  }
  return 0;
}

std::string GetLastErrorStr(int error_number) {
  // The bracketed number is the errno itself, not the Windows code it was mapped to.
  return "[Error:" + std::to_string(error_number) + "] " + HelpText(ErrorTextId(WindowsErrorOf(error_number)));
}

// errno is read when this runs, so it must be called before any other call that can change errno.
std::string GetLastErrorStr() { return GetLastErrorStr(errno); }

void ReportError(const std::string& text) {
  Services().Warning(text);
  // The warning box always appears. Only the trace line depends on debug mode.
  if (HhGlobals().DebugMode) DebugOut(text);
}

std::string HelpText(int id) { return std::string(lv::core::BuiltinText(id)); }

}  // namespace lv::uikit
