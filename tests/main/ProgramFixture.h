// The whole program on the headless widgetset: modules initialised, the
// application bound, the seven windows created in the program body's order.
#pragma once

#include <gtest/gtest.h>

#include "main/Program.h"
#include "main/toviku.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    program::InitModules();
    platform::Application().Initialize(ws);
    program::CreateWindows();
    ASSERT_NE(toviku::MainForm, nullptr);
  }
  void TearDown() override {
    ws.VerifyExpectations();
    platform::ResetPlatform();
  }
  toviku::TMainForm& Main() { return *toviku::MainForm; }

  platform::headless::Headless ws;
};
