// The two memory image windows, created headless and fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace hextest {

// Each test gets fresh program and data memory windows on a headless widget set, with the grid
// helpers below writing cells by address.
class ImageWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    ProgMem::ProgMemUnitInit();
    DataMem::DataMemUnitInit();
    platform::Application().Initialize(ws);
    platform::Application().CreateForm(DataMem::DataMemForm);
    platform::Application().CreateForm(ProgMem::ProgMemForm);
  }
  // Checks the headless widget set's expectations before the platform is reset for the next test.
  void TearDown() override {
    ws.VerifyExpectations();
    platform::ResetPlatform();
  }

  static platform::TStringGrid& Prog() { return *ProgMem::ProgMemForm->PMemViewSG; }
  static platform::TStringGrid& Data() { return *DataMem::DataMemForm->DMemEditSG; }
  // Address a lands in column a%16+1, row a/16+1, skipping column and row 0: word 12h goes to cell
  // 3,2.
  static void SetWord(int a, const std::string& text) { Prog().SetCells(a % 16 + 1, a / 16 + 1, text); }
  // EEPROM bytes use the same sixteen-wide layout.
  static void SetByte(int e, const std::string& text) { Data().SetCells(e % 16 + 1, e / 16 + 1, text); }

  platform::headless::Headless ws;
};

}  // namespace hextest
