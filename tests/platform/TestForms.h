// Two small forms defined the way the program's windows are: a form with one
// control of every kind, and a dialog with OK and Cancel buttons.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace tt {

using namespace platform;

class TTestForm : public TForm {
 public:
  static constexpr const char* kClassName = "TTestForm";

  TGroupBox* Group = nullptr;
  TButton* GroupBtn = nullptr;
  TCheckBox* Box = nullptr;
  TRadioButton* ZifRbtn = nullptr;
  TRadioButton* IcspRbtn = nullptr;
  TComboBox* Combo = nullptr;
  TMaskEdit* Mask4 = nullptr;
  TMaskEdit* Mask2 = nullptr;
  TEdit* Edit = nullptr;
  TStringGrid* Grid = nullptr;
  TProgressBar* Bar = nullptr;
  TUpDown* UpDown = nullptr;
  TTimer* Timer = nullptr;
  TButton* ThrowBtn = nullptr;
  TLabel* Lbl = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileItem = nullptr;
  TMenuItem* QuitItem = nullptr;
  TMenuItem* GreyItem = nullptr;
  TMenuItem* AboutItem = nullptr;
  TOpenDialog* OpenDlg = nullptr;
  TSaveDialog* SaveDlg = nullptr;

  // What the handlers saw, in order.
  std::vector<std::string> log;
  std::vector<bool> userFlags;  // ClickedByUser at each BoxClick
  bool refuseCells = false;     // GridSelectCell refuses every move
  bool timerStopsItself = false;
  bool allowClose = true;
  std::string throwText = "boom";

  void FormCreate(TObject*) { log.push_back("create"); }
  void FormShow(TObject*) { log.push_back("show"); }
  void FormActivate(TObject*) { log.push_back("activate"); }
  void FormCloseQuery(TObject*, bool& canClose) {
    log.push_back("closequery");
    canClose = allowClose;
  }
  void FormClose(TObject*, TCloseAction&) { log.push_back("close"); }
  void BoxClick(TObject* sender) {
    log.push_back("boxclick");
    userFlags.push_back(static_cast<TCheckBox*>(sender)->ClickedByUser());
  }
  void RadioClick(TObject* sender) { log.push_back("radio:" + static_cast<TComponent*>(sender)->Name()); }
  void ComboChange(TObject*) { log.push_back("combochange"); }
  void MaskChange(TObject*) { log.push_back("maskchange"); }
  // The program's own filters: Backspace discarded; hexadecimal digits, "%" and "'" pass.
  void HexKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_BACK) key = 0;
  }
  void HexKeyPress(TObject*, char& key) {
    const bool pass = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f') ||
                      key == '%' || key == '\'';
    if (!pass) key = 0;
  }
  void GridSelectCell(TObject*, int col, int row, bool& canSelect) {
    log.push_back("select:" + std::to_string(col) + "," + std::to_string(row));
    if (refuseCells) canSelect = false;
  }
  void UpDownClick(TObject*, TUDBtnType b) { log.push_back(b == TUDBtnType::btNext ? "up" : "down"); }
  void TimerTimer(TObject*) {
    log.push_back("timer");
    if (timerStopsItself) Timer->SetEnabled(false);
  }
  void ThrowBtnClick(TObject*) {
    log.push_back("throw");
    throw std::runtime_error(throwText);
  }
  void GroupBtnClick(TObject*) { log.push_back("groupbtn"); }
  void QuitItemClick(TObject*) {
    log.push_back("quit");
    Close();
  }
  void AboutItemClick(TObject*) { log.push_back("about"); }

  static void Publish(FormClass<TTestForm>& c);
};

class TDlgForm : public TForm {
 public:
  static constexpr const char* kClassName = "TDlgForm";
  TButton* OkBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TEdit* NameEdit = nullptr;
  bool allowClose = true;
  std::vector<std::string> log;
  void DlgCloseQuery(TObject*, bool& canClose) {
    log.push_back("closequery");
    canClose = allowClose;
  }
  void DlgClose(TObject*, TCloseAction&) { log.push_back("close"); }
  void OkBtnClick(TObject*) { log.push_back("okclick"); }
  static void Publish(FormClass<TDlgForm>& c);
};

// Registers both definitions; `cancelButton`: the dialog's Cancel answers Escape.
void RegisterTestForms(bool cancelButton = true);

// A fresh application on a fresh headless widgetset, both forms registered.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    RegisterTestForms();
    Application().Initialize(ws);
  }
  void TearDown() override {
    ws.VerifyExpectations();
    ResetPlatform();
  }
  // The test form, created and shown (the main form).
  TTestForm& MainShown() {
    Application().CreateForm(main);
    main->Show();
    return *main;
  }
  platform::headless::Headless ws;
  TTestForm* main = nullptr;
};

}  // namespace tt
