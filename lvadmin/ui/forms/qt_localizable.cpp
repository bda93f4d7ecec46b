#include "lvadmin/ui/forms/qt_localizable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

#include "lvadmin/uikit/library_class.h"

namespace lv::ui {
namespace {

// The widget that is a tab of its page control: the page itself, or the
// scroll area a page that may outgrow the screen sits in.
QWidget* TabOf(QWidget* page) {
  QWidget* viewport = page->parentWidget();
  auto* area = viewport != nullptr ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  return area != nullptr && area->widget() == page ? area : page;
}

// A tab sheet is the tab's page; its caption is the tab text.
QTabWidget* TabOwner(QWidget* page) {
  QWidget* stack = TabOf(page)->parentWidget();
  return stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

class QtComponent : public core::LocalizableComponent {
 public:
  explicit QtComponent(QWidget* w) : w_(w) {}
  std::string Name() const override { return w_->objectName().toStdString(); }
  // The same class the flat look reads (the "libraryClass" property, else
  // the toolkit's class): a TBitBtn is keyed as a TButton, a TSpeedButton or
  // a TPanel is not localised.
  std::vector<std::string> ClassChain() const override { return uikit::LibraryClassChain(w_); }
  std::string Caption() const override {
    if (auto* l = qobject_cast<QLabel*>(w_)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w_)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w_)) return g->title().toStdString();
    if (QTabWidget* tabs = TabOwner(w_)) return tabs->tabText(tabs->indexOf(TabOf(w_))).toStdString();
    return {};
  }
  void SetCaption(const std::string& caption) override {
    const QString text = QString::fromStdString(caption);
    if (auto* l = qobject_cast<QLabel*>(w_)) {
      l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w_)) {
      b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w_)) {
      g->setTitle(text);
    } else if (QTabWidget* tabs = TabOwner(w_)) {
      tabs->setTabText(tabs->indexOf(TabOf(w_)), text);
    }
  }

 private:
  QWidget* w_;
};

}  // namespace

QtLocalizableForm::QtLocalizableForm(QWidget& form) : form_(form) {
  for (QWidget* w : form_.findChildren<QWidget*>()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
      components_.push_back(std::make_unique<QtComponent>(w));
    }
  }
}

std::string QtLocalizableForm::Name() const { return form_.objectName().toStdString(); }
std::string QtLocalizableForm::Caption() const { return form_.windowTitle().toStdString(); }
void QtLocalizableForm::SetCaption(const std::string& caption) {
  form_.setWindowTitle(QString::fromStdString(caption));
}

std::vector<core::LocalizableComponent*> QtLocalizableForm::Components() {
  std::vector<core::LocalizableComponent*> out;
  for (auto& c : components_) out.push_back(c.get());
  return out;
}

void LocalizeQtForm(QWidget& form) {
  QtLocalizableForm adapter(form);
  core::LocalizeForm(core::ProcessTexts(), adapter);
}

}  // namespace lv::ui
