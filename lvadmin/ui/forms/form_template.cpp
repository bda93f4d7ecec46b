/*
 * Writes the text template: each form is built with stub services that do nothing, so its
 * constructor runs without searching, showing boxes or opening files. Each form is then passed to
 * core::WriteFormTemplate through a QtLocalizableForm adapter. Most forms are made one at a time
 * from factories and destroyed after writing; the alert box, the about box and the main window are
 * built last as locals, because the main window takes the first two. Then the numbered texts, the
 * main window's action texts and its menu titles are written.
 */
#include "lvadmin/ui/forms/form_template.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/cfg_small_forms.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/forms/file_select_form.h"
#include "lvadmin/ui/forms/iploc_form.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/small_dialogs.h"
#include "lvadmin/ui/forms/start_forms.h"
#include "lvadmin/ui/forms/status_form.h"
#include "lvadmin/ui/services/help_system.h"

namespace lv::ui {
namespace {

// The template's forms only need to exist: nothing runs in them.
class IdleSearch : public SearchSource {
 public:
  // Starting does nothing and the search reports itself finished with no results, so a form that
  // polls it sees an empty, ended search.
  void StartSearch(std::uint32_t) override {}
  void StopSearch() override {}
  bool SearchFinished() override { return true; }
  std::size_t FoundCount() const override { return 0; }
  _DS_INFO FoundDsInfo(std::size_t) const override { return {}; }
};

class NoTarget : public AddTarget {
 public:
  // Every check and add reports zero devices and adds nothing.
  bool PreTick(const _DS_INFO&) const override { return false; }
  int Check(const std::vector<_DS_INFO>&) const override { return 0; }
  int Add(const std::vector<_DS_INFO>&, std::vector<AddedDevice>&) override { return 0; }
};

class SilentBoxes : public MessageBoxes {
 public:
  // Any box is answered with Cancel without being shown.
  BoxAnswer Show(BoxKind, const std::string&, BoxButtons) override { return BoxAnswer::kCancel; }
};

class IdleChooser : public FileChooser {
 public:
  std::optional<std::string> Choose(const FileChoice&) override { return std::nullopt; }
};

class SilentUrls : public UrlOpener {
 public:
  // No URL is opened, and false reports the failure to the caller.
  bool Open(const std::string&) override { return false; }
};

// The adapter exposes the form's caption and captioned components to core::WriteFormTemplate,
// which writes them with the process's texts.
void WriteTemplate(QWidget& form) {
  QtLocalizableForm adapter(form);
  core::WriteFormTemplate(core::ProcessTexts(), adapter);
}

}  // namespace

void DumpFormTexts(ProgramCore& core) {
  IdleSearch search;
  SilentBoxes boxes;
  SilentUrls urls;
  SilentAlarm sound;
  NoHelpSystem help;
  IdleCommandDialogs dialogs;
  IdleChooser idle_chooser;
  // Default-built record and settings give the forms that show a device something to read.
  const core::DeviceRecord record;
  const core::DeviceSettings settings{};
  // The logic objects are built from the stubs above and live until the function ends, longer than
  // every form that refers to them.
  CfgDialog cfg(CfgServices{core.Texts(), boxes, core.Jobs(), dialogs, core.List().Records(), {}}, settings, {});
  PortSettingsEdit port_edit(core.Texts(), settings, 0, 1, false, 1);
  OpModeEdit opmode_edit(core.Texts(), settings, 0, 1, 0, false);
  PortAlertFields port_alert;
  IpRuleFields ip_rule;
  DioFields dio;
  JobListRunner runner(core.Jobs(), JobListRunner::kSubmitAll, [](int, core::DevicePos) {});
  FileSelect file_select(kFileConfig, idle_chooser, boxes);
  UpgradeStatus status(core.Jobs(), core.Texts(), [](core::DevicePos) { return DeviceProgress{}; });
  NoTarget no_target;
  AddDevicesMemory memory;
  AddDevicesLogic add_logic(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor,
                            AddDevicesServices{core.List().Records(), no_target, core.Texts(), boxes, memory, {}});
  ComPortDialogLogic com_port_logic(core.ComMapping(), core.Texts(), boxes, {});
  // In the template's form order; forms of later parts join as they come.
  const std::vector<std::function<std::unique_ptr<QWidget>()>> forms = {
      [&] { return std::make_unique<AddDevicesForm>(add_logic); },
      [&] { return std::make_unique<EnumForm>(search, 0xffffffffu); },
      [&] { return std::make_unique<AddIpForm>(boxes); },
      [&] { return std::make_unique<LocateForm>(record, _DS_INFO{}); },
      [&] { return std::make_unique<StatusForm>(status, core.List().Records()); },
      [&] { return std::make_unique<MonForm>(core.Settings(), boxes, sound); },
      [&] { return std::make_unique<LoadStatForm>(runner); },
      [&] { return std::make_unique<CfgForm>(cfg, boxes); },
      [&] { return std::make_unique<PassForm>(); },
      [&] { return std::make_unique<PortForm>(port_edit, boxes); },
      [&] { return std::make_unique<OpModeForm>(opmode_edit, boxes); },
      [&] { return std::make_unique<ComPortForm>(com_port_logic); },
      [&] { return std::make_unique<PortAlertForm>(port_alert); },
      [&] { return std::make_unique<FileSelectForm>(file_select); },
      [&] { return std::make_unique<IpLocForm>(boxes, core::kDefaultIpReportPort); },
      [&] { return std::make_unique<IpFilterForm>(ip_rule); },
  };
  // The form from make() is a temporary and is destroyed at the end of this statement, before the
  // next one is built, so each form exists only while its texts are written.
  for (const auto& make : forms) WriteTemplate(*make());
  // The last forms: the alert box, the about box, the main window, the
  // mail dialog and the digital I/O dialog (the main window refers to the
  // first two).
  MonBox mon_box(core.Settings(), sound);
  // Both boxes are declared before the main window, so they are destroyed after it.
  AboutBox about_box;
  WriteTemplate(mon_box);
  WriteTemplate(about_box);
  MainForm main_form(core, boxes, urls, help, mon_box, about_box);
  WriteTemplate(main_form);
  MailPassForm mail_form;
  WriteTemplate(mail_form);
  DioSetForm dio_form(dio);
  WriteTemplate(dio_form);

  core::MessageTexts& texts = core.Texts();
  // The numbered texts follow all the form templates.
  texts.WriteNumberedTemplate();
  // Each of the main window's actions is written under its object name with its current text.
  for (const QAction* action : main_form.Actions()) {
    texts.WriteActionText(action->objectName().toStdString(), action->text().toStdString());
  }
  // Top-level menu items without an action: the menus of the menu bar.
  for (const QAction* top : main_form.menuBar()->actions()) {
    // Only menu-bar entries that open a menu are written, under the menu's object name and title.
    if (const QMenu* menu = top->menu()) {
      texts.WriteMenuText(menu->objectName().toStdString(), menu->title().toStdString());
    }
  }
}

}  // namespace lv::ui
