// The four service windows created the way the program creates them, after a
// stand-in main window, on a fresh platform and a headless widgetset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialogs/EraseOpt.h"
#include "dialogs/about.h"
#include "dialogs/comms.h"
#include "dialogs/comselectu.h"
#include "link/ProgrammerLink.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace dt {

// Stands in for the main window, so that closing the Comm Pad only hides it.
class TStubMain : public platform::TForm {
 public:
  static constexpr const char* kClassName = "TStubMain";
  static void Publish(platform::FormClass<TStubMain>&) {}
};

struct Windows {
  platform::headless::Headless ws;
  TStubMain* main = nullptr;

  void Start() {
    platform::ResetPlatform();
    comselectu::ComSelectUnitInit();
    comms::CommsUnitInit();
    about::AboutUnitInit();
    EraseOpt::EraseOptUnitInit();
    platform::FormDef stub;
    stub.className = TStubMain::kClassName;
    stub.caption = "main";
    platform::FormRegistry::Register(stub);
    platform::Application().Initialize(ws);
    platform::Application().CreateForm(main);
    main->Show();
    platform::Application().CreateForm(comselectu::ComSelectDlg);
    platform::Application().CreateForm(comms::CommsForm);
    platform::Application().CreateForm(about::AboutForm);
    platform::Application().CreateForm(EraseOpt::EraseOptionsForm);
  }
  void Stop() {
    ws.VerifyExpectations();
    platform::ResetPlatform();
  }
};

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgrammerLink::PortReady = false;
    ProgrammerLink::PortName = "/dev/ttyS0";
    win.Start();
  }
  void TearDown() override { win.Stop(); }

  Windows win;
  platform::headless::Headless& ws = win.ws;
};

}  // namespace dt
