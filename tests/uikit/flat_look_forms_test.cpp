// The class a widget stands for is read from one property by the flat look
// and by the form localisation, so a bit button is keyed as a button and
// styled as a bit button, and a speed button or a panel is never localised.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "lvadmin/core/texts/form_localizer.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/uikit/library_class.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::uikit {
namespace {

using test::FlatLookTest;

// The localisation key of the form's component named name.
std::string KeyOf(QWidget& form, const char* name) {
  ui::QtLocalizableForm adapter(form);
  for (core::LocalizableComponent* c : adapter.Components()) {
    if (c->Name() == name) return core::ComponentTextKey(*c);
  }
  return "<missing>";
}

template <typename W>
W* Named(QWidget* parent, const char* name, const char* library_class = nullptr) {
  auto* w = new W(parent);
  w->setObjectName(name);
  if (library_class != nullptr) w->setProperty(kLibraryClassProperty, library_class);
  return w;
}

TEST_F(FlatLookTest, TheLookAndTheLocalisationReadTheSameClass) {
  QWidget form;
  form.setObjectName("m_test_form");
  auto* ok = Named<QPushButton>(&form, "m_ok", "TBitBtn");
  auto* plain = Named<QPushButton>(&form, "m_plain");
  auto* speed = Named<QToolButton>(&form, "IncludeBtn", "TSpeedButton");
  auto* tool = Named<QToolButton>(&form, "ToolButton3");
  auto* panel = Named<QLabel>(&form, "Panel4", "TPanel");
  auto* label = Named<QLabel>(&form, "Label1");
  auto* tabs = new QTabWidget(&form);
  auto* sheet = Named<QWidget>(nullptr, "m_page");
  tabs->addTab(sheet, "Page");

  EXPECT_EQ(KeyOf(form, "m_ok"), "m_ok(TButton *)");
  EXPECT_EQ(ControlKindOf(ok), ControlKind::kBitBtn);
  EXPECT_EQ(KeyOf(form, "m_plain"), "m_plain(TButton *)");
  EXPECT_EQ(ControlKindOf(plain), ControlKind::kButton);
  EXPECT_EQ(KeyOf(form, "IncludeBtn"), "");
  EXPECT_EQ(ControlKindOf(speed), ControlKind::kSpeedButton);
  EXPECT_EQ(KeyOf(form, "ToolButton3"), "ToolButton3(TToolButton *)");
  EXPECT_EQ(ControlKindOf(tool), ControlKind::kNone);
  EXPECT_EQ(KeyOf(form, "Panel4"), "");
  EXPECT_EQ(ControlKindOf(panel), ControlKind::kPanel);
  EXPECT_EQ(KeyOf(form, "Label1"), "Label1(TLabel *)");
  EXPECT_EQ(ControlKindOf(label), ControlKind::kNone);
  EXPECT_EQ(KeyOf(form, "m_page"), "m_page(TTabSheet *)");
  EXPECT_EQ(ContainerKindOf(sheet), ContainerKind::kTabSheet);
}

}  // namespace
}  // namespace lv::uikit
