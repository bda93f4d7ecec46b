// Uploads and downloads over the session: whole files, the two sections of
// an "*FRM" image (with the web kernel's file-system check), the user
// program's configuration from memory, and the bulk reads of the device
// log and the user program's configuration.
#include <cstring>
#include <functional>

#include "lvapi/handle_table.h"
#include "lvapi/lvapi.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"
#include "lvapi/transfer/bulk_read.h"
#include "lvapi/transfer/frm_image.h"
#include "lvapi/transfer/image_file.h"
#include "lvapi/transfer/stream_upload.h"

using lvapi::OpenSession;
using lvapi::UploadFile;
using lvapi::UploadPlan;

namespace {

// Command bytes that each upload or read goes out under; dsc_Upgrade and dsc_UpgradeKernel share
// kCmdFirmware.
constexpr std::uint8_t kCmdFirmware = 5;
constexpr std::uint8_t kCmdFile = 6;
constexpr std::uint8_t kCmdUserProgram = 8;
constexpr std::uint8_t kCmdUserConfig = 11;
constexpr std::uint8_t kCmdReadUserConfig = 12;
constexpr std::uint8_t kCmdReadLog = 13;
// Largest file size a whole-file upload accepts (the 32-bit maximum). A file even one byte longer
// gives kFileError before anything is sent.
constexpr std::uint64_t kMaxAnnounced = 0xFFFFFFFFu;

// SessionExport with the file's failure given as -6, which the common
// mapping does not know.
std::int32_t TransferExport(std::int32_t h, bool args_ok,
                            const std::function<int(const OpenSession&)>& body) {
  // Set only when the body itself ends with kFileError. If SessionExport refuses the arguments,
  // handle or session, the body never runs and its own result comes back unchanged.
  bool file_failed = false;
  const std::int32_t result = lvapi::SessionExport(h, args_ok, [&](const OpenSession& session) {
    const int status = body(session);
    file_failed = status == lvapi::kFileError;
    return status;
  });
  return file_failed ? lvapi::kResultFile : result;
}

// Opens the file, refuses it if its size will not fit, then streams it from offset 0 as a single
// plan with the session's own exchange settings.
int UploadWholeFile(const OpenSession& session, std::uint8_t command, const char* path) {
  UploadFile file(path);
  if (!file.IsOpen()) return lvapi::kFileError;
  if (file.Size() > kMaxAnnounced) return lvapi::kFileError;  // no 32-bit length says it
  UploadPlan plan{command, file.Size(), false};
  return lvapi::StreamUpload(session.socket, session.settings, plan, file.SourceFrom(0));
}

std::int32_t WholeFileExport(std::int32_t h, std::uint8_t command, const char* path,
                             bool path_checked) {
  // With path_checked false, a null path is not refused here; UploadFile's open check turns it
  // into a file failure instead.
  const bool args_ok = !path_checked || path != nullptr;
  return TransferExport(h, args_ok, [&](const OpenSession& session) {
    return UploadWholeFile(session, command, path);
  });
}

// Sets the handle's upgrade timeout for one section and puts the caller's
// back when it ends, whatever the outcome.
class SectionTimeout {
 public:
  // Set writes straight into the handle's slot, so the slot's upgrade timeout holds the share of
  // the section being sent.
  SectionTimeout(std::int32_t h, std::int32_t whole) : h_(h), whole_(whole) {}
  // Runs on every exit from SendSections, including the early return after a failed section.
  // Copying is deleted so the restore happens once.
  ~SectionTimeout() { Set(whole_); }
  SectionTimeout(const SectionTimeout&) = delete;
  SectionTimeout& operator=(const SectionTimeout&) = delete;

  // Modify gives false for a handle that is no longer attached; the result is ignored, so such a
  // handle is simply left alone.
  void Set(std::int32_t ms) {
    lvapi::HandleTable::Instance().Modify(
        h_, [&](lvapi::Slot& slot) { slot.settings.upgrade_timeout_ms = ms; });
  }

 private:
  std::int32_t h_;
  std::int32_t whole_;
};

// Sends the given sections of the image in turn; the first failure ends.
int SendSections(std::int32_t h, const OpenSession& session, UploadFile& file,
                 const lvapi::frm::Image& image, bool first_too) {
  // Taken from the session's copy, not re-read from the slot, so every section's share is worked
  // out from the caller's value even after Set has changed the slot.
  const std::int32_t whole = session.settings.upgrade_timeout_ms;
  SectionTimeout timeout(h, whole);
  // With first_too false the loop starts at section 1 and only the second section is sent.
  for (int i = first_too ? 0 : 1; i < 2; ++i) {
    const lvapi::frm::Section& section = image.sections[i];
    lvapi::ExchangeSettings settings = session.settings;
    settings.upgrade_timeout_ms = lvapi::frm::ShareOfTimeout(whole, section.length, image.Total());
    // Mirrors the section's share into the handle's slot while this section runs; the destructor
    // puts the whole value back.
    timeout.Set(settings.upgrade_timeout_ms);
    UploadPlan plan{section.command, section.length, false};
    // The file is read from this section's own offset, for the section's length as the plan
    // states.
    const int status =
        lvapi::StreamUpload(session.socket, settings, plan, file.SourceFrom(section.offset));
    if (status != lvapi::kOk) return status;
  }
  return lvapi::kOk;
}

// Opens and checks the image; kOk with the file open and the image read.
int OpenImage(UploadFile& file, lvapi::frm::Image* image) {
  if (!file.IsOpen()) return lvapi::kFileError;
  std::uint8_t head[lvapi::frm::kHeadSize] = {};
  // The smaller of kHeadSize and the file size, so a file shorter than the head is still read and
  // judged by ParseImage; the unread rest of head stays zero.
  const auto head_size = static_cast<std::size_t>(
      std::min<std::uint64_t>(sizeof head, file.Size()));
  if (!file.ReadAt(0, head, head_size)) return lvapi::kFileError;
  const auto check = lvapi::frm::ParseImage(head, head_size, file.Size(), image);
  // Every parse outcome other than kOk becomes kDeviceBadImage, not a file error.
  return check == lvapi::frm::ImageCheck::kOk ? lvapi::kOk : lvapi::kDeviceBadImage;
}

int UploadImage(std::int32_t h, const OpenSession& session, const char* path, bool web_kernel,
                const std::uint8_t* fs_info) {
  UploadFile file(path);
  lvapi::frm::Image image;
  int status = OpenImage(file, &image);
  if (status != lvapi::kOk) return status;
  bool first_too = true;
  // Only the web-kernel export checks the file system, and only when NeedsFsHeader accepts
  // fs_info. dsc_UpgradeAPKernel passes false and nullptr, so it always sends both sections.
  if (web_kernel && lvapi::frm::NeedsFsHeader(fs_info)) {
    const lvapi::frm::Section& first = image.sections[0];
    std::uint8_t header[lvapi::frm::kFsHeaderSize];
    // Refused before reading, so the header read never runs past the first section's length.
    if (first.length < sizeof header) return lvapi::kDeviceBadImage;
    if (!file.ReadAt(first.offset, header, sizeof header)) return lvapi::kFileError;
    switch (lvapi::frm::CheckFileSystem(fs_info, header, first.length)) {
      case lvapi::frm::FsCheck::kOtherFileSystem: return lvapi::kDeviceBadImage;
      case lvapi::frm::FsCheck::kSendSecondOnly: first_too = false; break;
      case lvapi::frm::FsCheck::kSendBoth: break;
    }
  }
  return SendSections(h, session, file, image, first_too);
}

}  // namespace

extern "C" {

int32_t dsc_Upgrade(int32_t h, const char* path) {
  return WholeFileExport(h, kCmdFirmware, path, true);
}

// Same command, checks and result codes as dsc_Upgrade.
int32_t dsc_UpgradeKernel(int32_t h, const char* path) { return dsc_Upgrade(h, path); }

int32_t dsc_UpgradeAP(int32_t h, const char* path) {
  return WholeFileExport(h, kCmdUserProgram, path, true);
}

// No null check of its own: a null path is a file that cannot be opened.
int32_t dsc_UpgradeFile(int32_t h, const char* path) {
  return WholeFileExport(h, kCmdFile, path, false);
}

int32_t dsc_UpgradeAPKernel(int32_t h, const char* path) {
  return TransferExport(h, path != nullptr, [&](const OpenSession& session) {
    return UploadImage(h, session, path, false, nullptr);
  });
}

int32_t dsc_Upgrade_WebKernel(int32_t h, const char* path, const void* fs_info48) {
  return TransferExport(h, path != nullptr, [&](const OpenSession& session) {
    return UploadImage(h, session, path, true, static_cast<const std::uint8_t*>(fs_info48));
  });
}

int32_t dsc_UpgradeAPConfig(int32_t h, const void* buffer, int32_t length) {
  // The buffer must be non-null and the length positive; the length becomes the plan's announced
  // size.
  const bool args_ok = buffer != nullptr && length > 0;
  return TransferExport(h, args_ok, [&](const OpenSession& session) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t at = 0;
    // Copies consecutive pieces out of the caller's buffer, moving at forward by each requested
    // size. It never reports failure, so StreamUpload must ask for no more than length bytes in
    // all.
    auto source = [&](std::uint8_t* to, std::size_t size) {
      std::memcpy(to, bytes + at, size);
      at += size;
      return true;
    };
    UploadPlan plan{kCmdUserConfig, static_cast<std::uint64_t>(length), true};
    return lvapi::StreamUpload(session.socket, session.settings, plan, source);
  });
}

int32_t dsc_RecvLog(int32_t h, void* buffer, int32_t size, int32_t* total) {
  // All three pointers must be present; size bounds how many bytes BulkRead may write into buffer.
  const bool args_ok = buffer != nullptr && size > 0 && total != nullptr;
  return TransferExport(h, args_ok, [&](const OpenSession& session) {
    // Written only once the device has said it; the caller's value stays
    // otherwise.
    auto all = static_cast<std::uint32_t>(*total);
    const int status = lvapi::BulkRead(session.socket, session.settings, kCmdReadLog,
                                       static_cast<std::uint8_t*>(buffer),
                                       static_cast<std::size_t>(size), &all);
    *total = static_cast<std::int32_t>(all);
    return status;
  });
}

int32_t dsc_RecvAPConfig(int32_t h, void* buffer, int32_t size) {
  const bool args_ok = buffer != nullptr && size > 0;
  return TransferExport(h, args_ok, [&](const OpenSession& session) {
    // The total that BulkRead reports is dropped here; only the buffer reaches the caller.
    std::uint32_t all = 0;
    return lvapi::BulkRead(session.socket, session.settings, kCmdReadUserConfig,
                           static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(size),
                           &all);
  });
}

}  // extern "C"
