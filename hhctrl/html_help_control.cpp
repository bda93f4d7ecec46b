// The HTML Help control's exports: topics by context number shown in the
// help viewer, every viewer closed on request, and the help session that a
// program opens and ends. Called on the program's GUI thread, with its
// QApplication running.
#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "hhctrl/help_viewer.h"
#include "hhctrl/html_help_api.h"

#define HHCTRL_EXPORT extern "C" __attribute__((visibility("default")))

namespace hhctrl {
namespace {

struct ControlState {
  std::vector<QPointer<HelpViewer>> viewers;
  std::vector<std::uint32_t> sessions;
  std::uint32_t next_cookie = 0x4C56;
};

ControlState& State() {
  static ControlState state;
  return state;
}

// A file is known by its canonical path, so one file has one viewer.
QString FileKey(const QString& file) {
  const QFileInfo info(file);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The prefixes a caller may put before the file, and "::/topic" or
// ">window" after it, are not part of the file's name.
QString FileOfPath(QString path) {
  for (const char* prefix : {"mk:@MSITStore:", "ms-its:"}) {
    if (path.startsWith(prefix, Qt::CaseInsensitive)) path.remove(0, static_cast<qsizetype>(std::char_traits<char>::length(prefix)));
  }
  const qsizetype window = path.indexOf('>');
  if (window >= 0) path.truncate(window);
  const qsizetype topic = path.indexOf("::");
  if (topic >= 0) path.truncate(topic);
  return path.trimmed();
}

HelpViewer* ViewerFor(const QString& file) {
  ControlState& state = State();
  state.viewers.erase(std::remove_if(state.viewers.begin(), state.viewers.end(),
                                     [](const QPointer<HelpViewer>& v) { return v.isNull(); }),
                      state.viewers.end());
  const QString key = FileKey(file);
  for (const QPointer<HelpViewer>& viewer : state.viewers) {
    if (viewer->property("lv_help_file").toString() == key) return viewer.data();
  }
  std::string error;
  std::unique_ptr<ChmArchive> archive = ChmArchive::Open(file.toStdString(), &error);
  if (!archive) {
    // The caller learns only that no window came; the reason goes to the
    // program's error output.
    qWarning("%s", error.c_str());
    return nullptr;
  }
  auto* viewer = new HelpViewer(std::move(archive));
  viewer->setProperty("lv_help_file", key);
  state.viewers.emplace_back(viewer);
  return viewer;
}

// The viewer is usable while a modal dialog runs (the dialog whose help it
// shows): it becomes a transient window of that dialog, which a modal
// dialog does not block. A window already shown is shown again for that.
void KeepUsableBesideModalDialog(HelpViewer& viewer) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal->window() == &viewer) return;
  viewer.winId();
  QWindow* dialog = modal->window()->windowHandle();
  if (viewer.windowHandle() == nullptr || dialog == nullptr || viewer.windowHandle()->transientParent() == dialog) {
    return;
  }
  if (viewer.isVisible()) viewer.hide();
  viewer.windowHandle()->setTransientParent(dialog);
}

HhWindow ShowContext(const QString& path, std::uintptr_t context) {
  if (QApplication::instance() == nullptr || context > 0xFFFFFFFFu) return 0;
  HelpViewer* viewer = ViewerFor(FileOfPath(path));
  if (viewer == nullptr) return 0;
  std::string why;
  if (!viewer->ShowTopic(viewer->Archive().ContextTopic(static_cast<std::uint32_t>(context)), &why)) {
    // As for a file that cannot be read, the reason goes to the program's
    // error output.
    if (!why.empty()) qWarning("%s: %s", viewer->Archive().Path().c_str(), why.c_str());
    // A viewer made for this request and left empty is not kept.
    if (!viewer->isVisible()) delete viewer;
    return 0;
  }
  KeepUsableBesideModalDialog(*viewer);
  if (!viewer->isVisible()) {
    // It opens beside the window the help is asked from, on its screen.
    QWidget* asking = QApplication::activeModalWidget();
    if (asking == nullptr) asking = QApplication::activeWindow();
    viewer->PlaceNextTo(asking != viewer ? asking : nullptr);
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return static_cast<HhWindow>(viewer->winId());
}

void CloseAll() {
  ControlState& state = State();
  std::vector<QPointer<HelpViewer>> viewers;
  viewers.swap(state.viewers);
  for (QPointer<HelpViewer>& viewer : viewers) delete viewer.data();
}

HhWindow Command(const QString& path, unsigned command, std::uintptr_t data) {
  ControlState& state = State();
  switch (command) {
    case HH_HELP_CONTEXT:
      return ShowContext(path, data);
    case HH_CLOSE_ALL:
      CloseAll();
      return 0;
    case HH_INITIALIZE: {
      if (data == 0) return 0;
      const std::uint32_t cookie = state.next_cookie++;
      state.sessions.push_back(cookie);
      *reinterpret_cast<std::uint32_t*>(data) = cookie;
      return 0;
    }
    case HH_UNINITIALIZE: {
      const auto found = std::find(state.sessions.begin(), state.sessions.end(), data);
      if (found == state.sessions.end()) return 0;
      state.sessions.erase(found);
      if (state.sessions.empty()) CloseAll();
      return 0;
    }
    default:
      return 0;
  }
}

// At unload, no window of ours may outlive the code that draws it.
struct CloseAtUnload {
  ~CloseAtUnload() {
    if (QApplication::instance() != nullptr) CloseAll();
  }
} close_at_unload;

}  // namespace
}  // namespace hhctrl

HHCTRL_EXPORT hhctrl::HhWindow HtmlHelpA(hhctrl::HhWindow, const char* file, unsigned command,
                                         std::uintptr_t data) {
  return hhctrl::Command(file != nullptr ? QString::fromLocal8Bit(file) : QString(), command, data);
}

HHCTRL_EXPORT hhctrl::HhWindow HtmlHelpW(hhctrl::HhWindow, const char16_t* file, unsigned command,
                                         std::uintptr_t data) {
  return hhctrl::Command(file != nullptr ? QString::fromUtf16(file) : QString(), command, data);
}

HHCTRL_EXPORT int LvFileVersion(std::uint32_t* version_ms, std::uint32_t* version_ls) {
  if (version_ms == nullptr || version_ls == nullptr) return 0;
  *version_ms = (static_cast<std::uint32_t>(HHCTRL_VERSION_MAJOR) << 16) | HHCTRL_VERSION_MINOR;
  *version_ls = static_cast<std::uint32_t>(HHCTRL_VERSION_PATCH) << 16;
  return 1;
}
