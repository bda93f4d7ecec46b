// The main window on its COM Mapping view, on a real program core: the
// view's list, and Add through the Add Device Servers dialog.
#pragma once

#include <QTreeWidget>
#include <string>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "tests/ui/real_core_window.h"
#include "tests/ui/when_modal.h"

namespace lv::ui::test {

template <typename Fixture>
class ComViewWindowFixture : public RealCoreWindowTest<Fixture> {
 protected:
  void ShowComView() {
    this->ShowWindow();
    this->Trigger("m_func_com");
  }
  QTreeWidget* ComView() { return this->form_->template findChild<QTreeWidget*>("m_com_view"); }
  // Add, in the dialog's manual mode with the first model (one port).
  void AddByAddress(const std::string& ip) {
    WhenModal<AddDevicesForm>([ip](AddDevicesForm& dialog) {
      dialog.m_input->setChecked(true);
      dialog.m_ip->setText(QString::fromStdString(ip));
      dialog.m_model->setCurrentIndex(0);
      dialog.m_ok->click();
    });
    this->Trigger("m_com_add");
  }
};

}  // namespace lv::ui::test
