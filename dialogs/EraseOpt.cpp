/*
 * Publishes the erase options dialog's two check boxes and two buttons to its form class, and on
 * unit initialisation resets the global pointer to null and registers the window definition.
 */
#include "dialogs/EraseOpt.h"

#include "forms/Definitions.h"

namespace EraseOpt {

TEraseOptionsForm* EraseOptionsForm = nullptr;

// Each field name has to match a control name in the registered definition.
void TEraseOptionsForm::Publish(platform::FormClass<TEraseOptionsForm>& c) {
  FORM_FIELD(c, TEraseOptionsForm, BGBitsCbx);
  FORM_FIELD(c, TEraseOptionsForm, RestoreOscalCbx);
  FORM_FIELD(c, TEraseOptionsForm, OkBtn);
  FORM_FIELD(c, TEraseOptionsForm, CancelBtn);
}

void EraseOptUnitInit() {
  EraseOptionsForm = nullptr;
  platform::FormRegistry::Register(forms::EraseOptionsFormDef());
}

}  // namespace EraseOpt
