#include "lvadmin/uikit/xp_system_palette.h"

#include <vector>

#include "lvadmin/uikit/xp_contrast.h"

namespace lv::uikit {

const std::array<SystemColorRole, 6>& SystemColorRoles() {
  static const std::array<SystemColorRole, 6> kRoles = {{
      {SystemColor::kBtnFace, QPalette::Active, QPalette::Button},
      {SystemColor::kHighlight, QPalette::Active, QPalette::Highlight},
      {SystemColor::kBtnShadow, QPalette::Active, QPalette::Dark},
      {SystemColor::kWindow, QPalette::Active, QPalette::Base},
      {SystemColor::kInactiveCaption, QPalette::Disabled, QPalette::WindowText},
      {SystemColor::kMenuText, QPalette::Active, QPalette::Text},
  }};
  return kRoles;
}

SystemColors SystemColorsFromPalette(const QPalette& palette) {
  SystemColors out;
  for (const SystemColorRole& entry : SystemColorRoles()) {
    const Rgb c = ToRgb(palette.color(entry.group, entry.role));
    switch (entry.color) {
      case SystemColor::kBtnFace: out.btn_face = c; break;
      case SystemColor::kHighlight: out.highlight = c; break;
      case SystemColor::kBtnShadow: out.btn_shadow = c; break;
      case SystemColor::kWindow: out.window = c; break;
      case SystemColor::kInactiveCaption: out.inactive_caption = c; break;
      case SystemColor::kMenuText: out.menu_text = c; break;
      case SystemColor::kNone: break;
    }
  }
  out.tone = ToneOf(ToRgb(palette.color(QPalette::Active, QPalette::Window)),
                    ToRgb(palette.color(QPalette::Active, QPalette::WindowText)));
  // On a dark palette the colour that lies between the face and the text,
  // as the shadow does on a light one, is the light role.
  if (out.tone == Tone::kDark) out.btn_shadow = ToRgb(palette.color(QPalette::Active, QPalette::Light));
  return out;
}

QPalette WithReadableDisabledText(QPalette palette) {
  // The faces a style paints behind a control's text: the window, edits,
  // buttons, and the light face (a tab page's pane lies between button and
  // light), this last only when text reads on it the same way round as on
  // the window.
  const auto face = [&](QPalette::ColorRole role) { return ToRgb(palette.color(QPalette::Disabled, role)); };
  const Rgb text = ToRgb(palette.color(QPalette::Active, QPalette::WindowText));
  const Tone tone = ToneOf(face(QPalette::Window), text);
  std::vector<Rgb> faces = {face(QPalette::Window), face(QPalette::Base), face(QPalette::Button)};
  if (ToneOf(face(QPalette::Light), text) == tone) faces.push_back(face(QPalette::Light));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    Rgb disabled = ToRgb(palette.color(QPalette::Disabled, role));
    // Moving the text further from one face of its side brings it no nearer another.
    for (Rgb f : faces) disabled = ReadableOn(f, disabled);
    palette.setColor(QPalette::Disabled, role, ToQColor(disabled));
  }
  return palette;
}

}  // namespace lv::uikit
