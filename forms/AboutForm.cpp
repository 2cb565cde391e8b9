// The About window: picture, product line, build line and credits.
#include "forms/AboutPicture.h"
#include "forms/Definitions.h"

namespace forms {

using namespace platform;

FormDef AboutFormDef() {
  FormDef f;
  f.className = "TAboutForm";
  f.caption = "tovik - Pic Programmer";
  f.borderStyle = TBorderStyle::bsSingle;
  f.position = TPosition::poScreenCenter;
  f.clientWidth = 300;
  f.clientHeight = 150;
  // Equal minimum and maximum sizes, together with the single border, keep the window at 300 x 150
  // client pixels.
  f.minWidth = f.maxWidth = 300;
  f.minHeight = f.maxHeight = 150;
  f.icon = ProgramIcon();
  // Every label is built the same way: no parent, only a Caption property and no events.
  auto label = [](const char* name, Rect r, const char* caption) {
    return ControlDef{Kind::Label, name, "", r, {{"Caption", caption}}, {}};
  };
  // The event values are handler names that must match those TAboutForm publishes, so renaming a
  // handler means changing both places; TabOrder 0 gives the Close button the first tab stop.
  f.controls = {
      {Kind::Image,
       "Image1",
       "",
       {17, 16, 100, 112},
       {{"Picture", AboutPicture()}, {"Transparent", "1"}},
       {{"OnClick", "Image1Click"}}},
      label("Label1", {128, 16, 140, 12}, "Pic Programmer for Linux"),
      // The caller puts the real build tag here before every showing.
      label("BuildLabel", {128, 32, 128, 12}, "tovik - Build - 040914"),
      label("Label2", {128, 56, 113, 12}, "The tovik developers"),
      label("Label3", {128, 72, 121, 12}, "tovik@example.org"),
      label("Label5", {130, 90, 112, 12}, "https://example.org/tovik"),
      {Kind::Button,
       "CloseAboutButton",
       "",
       {200, 112, 75, 25},
       {{"Caption", "Close"}, {"TabOrder", "0"}},
       {{"OnClick", "CloseAboutButtonClick"}}},
  };
  return f;
}

}  // namespace forms
