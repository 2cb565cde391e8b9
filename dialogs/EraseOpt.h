// EraseOpt: the erase options dialog; the bulk erase ticks and reads its boxes.
#pragma once

#include "platform/Forms.h"

namespace EraseOpt {

class TEraseOptionsForm : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TEraseOptionsForm";
  platform::TCheckBox* BGBitsCbx = nullptr;
  platform::TCheckBox* RestoreOscalCbx = nullptr;
  platform::TButton* OkBtn = nullptr;
  platform::TButton* CancelBtn = nullptr;
  static void Publish(platform::FormClass<TEraseOptionsForm>& c);
};

extern TEraseOptionsForm* EraseOptionsForm;

// Registers the definition as "TEraseOptionsForm".
void EraseOptUnitInit();

}  // namespace EraseOpt
