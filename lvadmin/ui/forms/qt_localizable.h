// The component table of a Qt form for the message-file localisation and
// the "/o" template: the form's named widgets with their class-library
// class texts and captions.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "lvadmin/core/texts/form_localizer.h"

namespace lv::ui {

class QtLocalizableForm : public core::LocalizableForm {
 public:
  explicit QtLocalizableForm(QWidget& form);
  std::string Name() const override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  std::vector<core::LocalizableComponent*> Components() override;

 private:
  QWidget& form_;
  std::vector<std::unique_ptr<core::LocalizableComponent>> components_;
};

// Localises the form from the process's message file.
void LocalizeQtForm(QWidget& form);

}  // namespace lv::ui
