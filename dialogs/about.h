// about: the About window; the caller sets BuildLabel before each showing.
#pragma once

#include "platform/Forms.h"

namespace about {

class TAboutForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TAboutForm";
  platform::TImage* Image1 = nullptr;
  platform::TLabel* Label1 = nullptr;
  platform::TLabel* BuildLabel = nullptr;
  platform::TLabel* Label2 = nullptr;
  platform::TLabel* Label3 = nullptr;
  platform::TLabel* Label5 = nullptr;
  platform::TButton* CloseAboutButton = nullptr;

  void CloseAboutButtonClick(platform::TObject* Sender);
  void Image1Click(platform::TObject* Sender);

  static void Publish(platform::FormClass<TAboutForm>& c);
};

extern TAboutForm* AboutForm;

// Registers the definition as "TAboutForm".
void AboutUnitInit();

}  // namespace about
