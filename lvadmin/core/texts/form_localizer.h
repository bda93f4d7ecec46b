// Localising a form's captions from the message file, toolkit-free.
//
// A form's section in the message file is named by the form's component
// name. Its key "Caption" replaces the form's caption; a key
// name + "(" + class text + ")" replaces a component's caption, where the
// class text is that of the first class of the list below that the
// component is (a TBitBtn is a TButton, so it is keyed "TButton *").
// Components of any other class (TSpeedButton, TPanel, ...) are never
// touched. The Qt forms implement the two interfaces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lvadmin/core/texts/message_texts.h"

namespace lv::core {

class LocalizableComponent {
 public:
  virtual ~LocalizableComponent() = default;
  virtual std::string Name() const = 0;
  // The component's class and its base classes, most derived first, by
  // their class-library names: {"TBitBtn", "TButton", "TButtonControl", ...}.
  virtual std::vector<std::string> ClassChain() const = 0;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

class LocalizableForm {
 public:
  virtual ~LocalizableForm() = default;
  virtual std::string Name() const = 0;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The components the form owns, in the form's component order.
  virtual std::vector<LocalizableComponent*> Components() = 0;
};

// The key class text of a component ("TButton *" ...), or empty when the
// component is not localised.
std::string LocalizedClassText(const LocalizableComponent& component);

// The message-file key of a component, or empty when it is not localised.
std::string ComponentTextKey(const LocalizableComponent& component);

// The forms that keep their design-time captions: the about box, the
// assign-IP dialog and the mail password form.
bool KeepsDesignCaptions(std::string_view form_name);

// Sets the captions of the form and its components from the form's section;
// does nothing when the section is absent or the form is exempt.
void LocalizeForm(const MessageTexts& texts, LocalizableForm& form);

// The "/o" template of one form: "Caption" and every localised component
// whose caption is not empty. A second instance's name ("..._1") is written
// under the first instance's section.
void WriteFormTemplate(MessageTexts& texts, LocalizableForm& form);

}  // namespace lv::core
