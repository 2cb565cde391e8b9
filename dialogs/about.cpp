/*
 * Publishes the About window's controls and its two click handlers to the form class, and on unit
 * initialisation resets the global pointer to null and registers the definition.
 */
#include "dialogs/about.h"

#include "forms/Definitions.h"

namespace about {

TAboutForm* AboutForm = nullptr;

// Shown modally, Close ends the showing (its result, Cancel, is not looked at).
void TAboutForm::CloseAboutButtonClick(platform::TObject*) { Close(); }

// Left empty on purpose: the definition names Image1Click as the picture's OnClick, so a handler
// by that name has to be published.
void TAboutForm::Image1Click(platform::TObject*) {}

void TAboutForm::Publish(platform::FormClass<TAboutForm>& c) {
  FORM_FIELD(c, TAboutForm, Image1);
  FORM_FIELD(c, TAboutForm, Label1);
  FORM_FIELD(c, TAboutForm, BuildLabel);
  FORM_FIELD(c, TAboutForm, Label2);
  FORM_FIELD(c, TAboutForm, Label3);
  FORM_FIELD(c, TAboutForm, Label5);
  FORM_FIELD(c, TAboutForm, CloseAboutButton);
  FORM_HANDLER(c, TAboutForm, CloseAboutButtonClick);
  FORM_HANDLER(c, TAboutForm, Image1Click);
}

void AboutUnitInit() {
  AboutForm = nullptr;
  platform::FormRegistry::Register(forms::AboutFormDef());
}

}  // namespace about
