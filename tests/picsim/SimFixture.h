// A simulator serving a pty with the link's port open on it; every test must
// end without a protocol violation unless it clears the ones it provoked.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/ProgrammerLink.h"
#include "tools/picsim/PicSim.h"

class SimOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(ProgrammerLink::PortOpen(sim.SlavePath()));
  }
  void TearDown() override {
    ProgrammerLink::PortClose();
    sim.Stop();
    EXPECT_THAT(sim.Violations(), ::testing::IsEmpty());
  }

  picsim::Simulator sim;
};
