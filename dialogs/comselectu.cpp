/*
 * Publishes the port selection dialog's bevel, path field and two buttons, and on unit
 * initialisation resets the global pointer to null and registers the window definition.
 */
#include "dialogs/comselectu.h"

#include "forms/Definitions.h"

namespace comselectu {

TComSelectDlg* ComSelectDlg = nullptr;

void TComSelectDlg::Publish(platform::FormClass<TComSelectDlg>& c) {
  FORM_FIELD(c, TComSelectDlg, Bevel1);
  FORM_FIELD(c, TComSelectDlg, ComNameEdit);
  FORM_FIELD(c, TComSelectDlg, OkBtn);
  FORM_FIELD(c, TComSelectDlg, CancelBtn);
}

void ComSelectUnitInit() {
  ComSelectDlg = nullptr;
  platform::FormRegistry::Register(forms::ComSelectDlgDef());
}

}  // namespace comselectu
