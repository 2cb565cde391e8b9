// comselectu: the port selection dialog; the caller fills and reads ComNameEdit.
#pragma once

#include "platform/Forms.h"

namespace comselectu {

class TComSelectDlg : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TComSelectDlg";
  platform::TBevel* Bevel1 = nullptr;
  platform::TEdit* ComNameEdit = nullptr;
  platform::TButton* OkBtn = nullptr;
  platform::TButton* CancelBtn = nullptr;
  static void Publish(platform::FormClass<TComSelectDlg>& c);
};

extern TComSelectDlg* ComSelectDlg;

// Registers the definition as "TComSelectDlg".
void ComSelectUnitInit();

}  // namespace comselectu
