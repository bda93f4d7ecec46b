// lvadmin: reads the switches, loads the message file, builds the core
// (job queue, workers, device list) explicitly, creates the forms that live
// as long as the program, runs the main loop and takes everything down in
// order. No static object starts a thread.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "lvadmin/core/shared/platform_family.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/forms/form_template.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/services/qt_alarm_sound.h"
#include "lvadmin/ui/services/qt_services.h"

namespace {

constexpr int kProgramTitle = 402;

int Run(int argc, char** argv) {
  lv::core::DetectOsClass();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const lv::ui::StartSwitches switches = lv::ui::ParseStartSwitches(args);
  if (switches.remove_mappings) {
    std::string reason;
    if (lv::ui::RemoveAllComMappings(&reason)) return 0;
    std::fprintf(stderr, "lvadmin: the COM mappings could not be removed: %s\n", reason.c_str());
    return 1;
  }

  QApplication app(argc, argv);
  lv::core::MessageTexts& texts = lv::core::ProcessTexts();
  const lv::core::LoadTextsOutcome loaded =
      texts.LoadTexts({switches.dump_texts, switches.builtin_texts});
  if (!loaded.may_continue) {
    QMessageBox::critical(nullptr, "Error", QString::fromStdString(loaded.error_text));
    return 1;
  }
  QApplication::setApplicationName(QString::fromStdString(texts.GetProgramText(kProgramTitle)));

  int exit_code = 0;
  {
    lv::ui::ProgramCore core(switches, lv::ui::MakeCoreJobSystem());
    lv::ui::QtMessageBoxes boxes;
    lv::ui::QtUrlOpener urls;
    lv::ui::NoHelpSystem help;
    lv::ui::QtAlarmSound sound;
    // The forms that live as long as the program: the main window, the
    // alert box, the about box and the mail dialog (the main window refers
    // to the two boxes, so they are made just before it).
    lv::ui::MonBox mon_box(core.Settings(), sound);
    lv::ui::AboutBox about_box;
    lv::ui::MainForm main_form(core, boxes, urls, help, mon_box, about_box);
    lv::ui::MailPassForm mail_pass_form(&main_form);
    boxes.SetParent(&main_form);
    lv::ui::LocalizeQtForm(main_form);
    // Until the help bridge exists the help object is never loaded. The
    // screenshot run has nobody to press OK.
    if (!help.Loaded() && !switches.search_on_start && switches.shot_path.empty()) {
      boxes.Tell(lv::ui::BoxKind::kInformation, lv::ui::kHelpNotLoaded);
    }
    main_form.show();
    if (switches.search_on_start || !switches.shot_path.empty()) {
      QTimer::singleShot(300, &main_form, [&main_form, &switches] {
        if (switches.search_on_start) main_form.Commands().BroadcastSearch();
        if (switches.shot_path.empty()) return;
        // Let the message timer drain the log before the picture.
        QTimer::singleShot(600, &main_form, [&main_form, &switches] {
          main_form.grab().save(QString::fromStdString(switches.shot_path));
          main_form.close();
        });
      });
    }
    exit_code = QApplication::exec();
    if (!core.IsShutDown()) main_form.close();
    if (switches.dump_texts) {
      lv::ui::DumpFormTexts(core);
      std::string reason;
      if (!texts.SaveTexts(&reason)) std::fprintf(stderr, "lvadmin: %s\n", reason.c_str());
    }
  }
  texts.FreeTexts();
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    // A failure that reached the top is reported, and not as a success.
    std::fprintf(stderr, "lvadmin: %s\n", e.what());
    return 1;
  }
}
