/*
 * Localises forms through the LocalizableForm and LocalizableComponent interfaces. A component's
 * key comes from the first entry of a fixed class list that appears in its class chain.
 * LocalizeForm reads the form's section for the form caption and for each keyed component, with
 * the current caption as the default. WriteFormTemplate goes the other way and writes the current
 * captions into the message texts, so a template can be saved from them.
 */
#include "lvadmin/core/texts/form_localizer.h"

#include <array>

namespace lv::core {
namespace {

struct LocalizedClass {
  std::string_view class_name;
  std::string_view key_text;
};

// Tested in this order; the first class the component is wins.
constexpr std::array<LocalizedClass, 7> kLocalizedClasses = {{
    {"TLabel", "TLabel *"},
    {"TButton", "TButton *"},
    {"TRadioButton", "TRadioButton *"},
    {"TCheckBox", "TCheckBox *"},
    {"TGroupBox", "TGroupBox *"},
    {"TTabSheet", "TTabSheet *"},
    {"TToolButton", "TToolButton *"},
}};

constexpr std::array<std::string_view, 3> kExemptForms = {"AboutBox", "m_assign_ip",
                                                          "m_mailpass_form"};

constexpr std::string_view kCaptionKey = "Caption";

std::string TemplateSection(const std::string& form_name) {
  // Whenever "_1" appears in the name, the last two characters are dropped; for example,
  // "m_port_1" is written under "m_port".
  if (form_name.find("_1") != std::string::npos && form_name.size() >= 2) {
    return form_name.substr(0, form_name.size() - 2);
  }
  return form_name;
}

}  // namespace

std::string LocalizedClassText(const LocalizableComponent& component) {
  std::vector<std::string> chain = component.ClassChain();
  // The outer loop runs over the list, so the list order decides which class text wins, not the
  // chain order.
  for (const LocalizedClass& candidate : kLocalizedClasses) {
    for (const std::string& name : chain) {
      if (name == candidate.class_name) return std::string(candidate.key_text);
    }
  }
  return {};
}

std::string ComponentTextKey(const LocalizableComponent& component) {
  std::string class_text = LocalizedClassText(component);
  if (class_text.empty()) return {};
  return component.Name() + "(" + class_text + ")";
}

bool KeepsDesignCaptions(std::string_view form_name) {
  for (std::string_view exempt : kExemptForms) {
    if (form_name == exempt) return true;
  }
  return false;
}

void LocalizeForm(const MessageTexts& texts, LocalizableForm& form) {
  std::string section = form.Name();
  // The section check happens first, so a form without a section keeps every design caption,
  // including those of its components.
  if (KeepsDesignCaptions(section) || !texts.HasTextSection(section)) return;
  // The current caption is the default, so a missing key leaves the caption as it is.
  form.SetCaption(texts.ReadSectionText(section, kCaptionKey, form.Caption()));
  for (LocalizableComponent* component : form.Components()) {
    std::string key = ComponentTextKey(*component);
    if (key.empty()) continue;
    component->SetCaption(texts.ReadSectionText(section, key, component->Caption()));
  }
}

void WriteFormTemplate(MessageTexts& texts, LocalizableForm& form) {
  std::string section = TemplateSection(form.Name());
  texts.WriteSectionText(section, kCaptionKey, form.Caption());
  for (LocalizableComponent* component : form.Components()) {
    std::string key = ComponentTextKey(*component);
    std::string caption = component->Caption();
    // Empty component captions get no key, while the form's "Caption" is written even when it is
    // empty.
    if (key.empty() || caption.empty()) continue;
    texts.WriteSectionText(section, key, caption);
  }
}

}  // namespace lv::core
