// The window definitions of the program's seven windows, as data. Each
// window's module registers its own at initialisation.
#pragma once

#include <string>

#include "platform/FormData.h"

namespace forms {

platform::FormDef MainFormDef();          // TMainForm
platform::FormDef ComSelectDlgDef();      // TComSelectDlg
platform::FormDef CommsFormDef();         // TCommsForm
platform::FormDef AboutFormDef();         // TAboutForm
platform::FormDef DataMemFormDef();       // TDataMemForm
platform::FormDef ProgMemFormDef();       // TProgMemForm
platform::FormDef EraseOptionsFormDef();  // TEraseOptionsForm

// The program's window icon (32 x 32), as XPM text usable as a picture key.
const std::string& ProgramIcon();

}  // namespace forms
