// The ID locations, the configuration word and the calibration word through
// the main window's operations, against the simulated programmer: what each
// member sends per family, what it leaves in the fields and variables, and
// how failures and conversion errors end.
#include <functional>
#include <string>
#include <vector>

#include "dialogs/comms.h"
#include "platform/services/Exceptions.h"
#include "tests/ops/OpsFixture.h"

using namespace ops_test;
using toviku::TMainForm;

namespace {

// Expected command logs are built per part from toviku::CurDev, so each test's string changes with
// the part passed to Use; WriteLog, IdPos and CfgPos are joined with the fixture's PowerOnLog,
// ProgPrep and SkipLog in the order the operations send them.
class Locations : public OpsOnSim {
 protected:
  static bool Flash() { return toviku::CurDev.Algo == 3; }
  // Only these two parts write ID words with a bare 21|02 after loading 22 and 23, and end the ID
  // write with a single 27=08 20|01.
  static bool Latches() { return toviku::CurDev.Name == "16f873a/874a" || toviku::CurDev.Name == "16f876a/877a"; }
  // On these two parts bits 13-12 of the configuration word stay the chip's own: blank check and
  // verify ignore them, and a write keeps them.
  static bool Bandgap() { return toviku::CurDev.Name == "16f630/676" || toviku::CurDev.Name == "12f629/675"; }
  // The erased value of one word: a core of 0 has 12-bit words (0x0FFF), every other core has
  // 14-bit words (0x3FFF).
  static uint16_t CoreMask() { return toviku::CurDev.Core == 0 ? 0x0FFF : 0x3FFF; }
  // From where power-on leaves the counter to the ID locations and to the configuration word.
  static std::string IdPos() { return Family4() ? SkipLog(toviku::CurDev.IDAddr + 1u) : "22=00 23=00 21|01"; }
  // Empty for family 4, where the counter is already at the word. Otherwise it loads the
  // configuration address (22=00 23=00 21|01) and then skips 7 words; the leading space lets
  // callers append it directly.
  static std::string CfgPos() { return Family4() ? "" : " 22=00 23=00 21|01 " + SkipLog(7); }
  // One word programmed at the counter, with the program bit of the part.
  static std::string WriteLog(uint16_t w) {
    // The high byte goes to 22 and the rest to 23. Flag bit 0x02 picks 20|10 rather than 20|08,
    // and 73? reads the result: for 0x0C48 the high byte is 0x0C and the low byte 0x48.
    return "22=" + Hex2(w >> 8) + " 23=" + Hex2(w) + ((toviku::CurDev.Flags & 0x02) ? " 20|10" : " 20|08") + " 73?";
  }
  // A read of one word: the read command, then queries of both data registers.
  static std::string ReadWordLog() { return "21|04 22? 23?"; }
  // Sets the text directly, so the key filters tested elsewhere do not touch it.
  static void Field(platform::TMaskEdit* e, const std::string& t) { e->SetText(t); }
};

// ---- ID locations --------------------------------------------------------------

TEST_F(Locations, ReadIdPerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // Only the low nibbles count; the rest of each location is dropped.
    const uint16_t ids[4] = {0x3FF1, 0x0002, 0x3FF3, 0x0A04};
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, ids[i]);
    sim.ClearLog();
    // Each ID location adds one hex digit from its low nibble: 0x3FF1, 0x0002, 0x3FF3 and 0x0A04
    // give 1, 2, 3 and 4, so 0x1234.
    ASSERT_TRUE(Main().PicReadIDCode());
    // After 32=00 comes the positioning, four words prepared, one block read (21|20) and the
    // power-off (20|02).
    EXPECT_EQ(Logged(), PowerOnLog() + " 32=00 " + IdPos() + " " + ProgPrep(4) + " 21|20 20|02");
    EXPECT_EQ(toviku::IDCode, 0x1234);
    EXPECT_EQ(Main().IDCodeMaskEdit->Text(), "1234");
    EXPECT_EQ(Status(), "Reading ID Code ...");
  }
}

TEST_F(Locations, BlankAndVerifyIdCompareWithoutChangingIdCode) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // A sentinel that is never 0x1234, so the final check shows that neither the blank check nor
    // the verify stores into IDCode.
    toviku::IDCode = 0x9999;
    EXPECT_TRUE(Main().PicBlancIDCode());
    EXPECT_EQ(Status(), "ID Code Blanc Check...");
    // One word one below erased, for example 0x3FFE on a 14-bit core, is enough to fail the blank
    // check.
    sim.SetIdWord(3, uint16_t(CoreMask() - 1));
    EXPECT_FALSE(Main().PicBlancIDCode());

    // Words 0x41 to 0x44 carry bit 6 as well, yet "1234" still verifies, since only the low
    // nibbles are compared.
    for (int i = 0; i < 4; ++i) sim.SetIdWord(i, uint16_t(0x0040 | (i + 1)));
    sim.ClearLog();
    Field(Main().IDCodeMaskEdit, "1234");
    EXPECT_TRUE(Main().PicVerifyIDCode());
    EXPECT_EQ(Logged(), PowerOnLog() + " 32=00 " + IdPos() + " " + ProgPrep(4) + " 21|20 20|02");
    EXPECT_EQ(Status(), "Verify ID Code...");
    Field(Main().IDCodeMaskEdit, "1235");
    EXPECT_FALSE(Main().PicVerifyIDCode());
    EXPECT_EQ(toviku::IDCode, 0x9999);  // the text of the field is compared, not IDCode
  }
}

TEST_F(Locations, WriteIdPerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // The write takes its digits from the field, not from IDCode, and leaves IDCode as it was.
    toviku::IDCode = 0x5555;
    Field(Main().IDCodeMaskEdit, "1234");
    ASSERT_TRUE(Main().PicWriteIDCode());
    std::string words;
    // The four locations get words 1 to 4, one per digit of "1234", with a 21|08 sent between each
    // pair.
    for (uint16_t d = 1; d <= 4; ++d) {
      if (d > 1) words += " 21|08 ";
      words += Latches() ? "22=00 23=0" + std::to_string(d) + " 21|02" : WriteLog(d);
    }
    EXPECT_EQ(Logged(), PowerOnLog() + " " + IdPos() + " " + words + (Latches() ? " 27=08 20|01" : "") + " 20|02");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.IdWord(i), i + 1) << i;
    EXPECT_EQ(toviku::IDCode, 0x5555);
    EXPECT_EQ(Status(), "Writing ID Code...");
  }
}

TEST_F(Locations, AWordThatFailsToProgramFailsTheIdWrite) {
  Use("16f628a");
  Field(Main().IDCodeMaskEdit, "1234");
  // The second word is made to fail; the log shows it was attempted, no third word followed, and
  // the last command is still the power-off.
  sim.FailWordProgram(2);
  EXPECT_FALSE(Main().PicWriteIDCode());
  EXPECT_EQ(ProgrammedWords(), (std::vector<uint16_t>{1, 2}));  // nothing after the failed word
  EXPECT_EQ(LastCommand(), "20|02");
}

// ---- configuration word ------------------------------------------------------------

TEST_F(Locations, ReadConfigPerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // The watchdog bit is bit 2 or bit 3, by layout: clear both.
    sim.SetConfigWord(uint16_t(CoreMask() & ~0x000C));
    sim.ClearLog();
    ASSERT_TRUE(Main().PicReadConfig());
    // The expected value is taken from the simulator rather than from the value just set.
    const uint16_t chip = sim.ConfigWord();
    EXPECT_EQ(Logged(), PowerOnLog() + " 32=00" + CfgPos() + " " + ProgPrep(1) + " 21|20 20|02");
    EXPECT_EQ(toviku::ConfigWord, chip);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), Hex4(chip));
    EXPECT_EQ(Status(), "Reading Configuration Word ...");
    const bool watchdog = Main().WatchdogCbx->Checked();
    // All bits set turns the watchdog bit on, so the checkbox must change from the first read.
    sim.SetConfigWord(CoreMask());
    ASSERT_TRUE(Main().PicReadConfig());
    EXPECT_NE(Main().WatchdogCbx->Checked(), watchdog) << "the controls follow the word read";
  }
}

TEST_F(Locations, BlankConfig) {
  struct Case {
    const char* part;
    uint16_t chip;
    bool blank;
  };
  // 0x01FF counts as blank on 12f629/675 because bits 13-12 are ignored there, while 0x1FFF on
  // 16f628a is not blank because bit 13 counts.
  const Case cases[] = {
      {"12f629/675", 0x31FF, true},  // the band-gap bits do not count
      {"12f629/675", 0x01FF, true}, {"12f629/675", 0x31FE, false}, {"16f630/676", 0x21FF, true},
      {"16f628a", 0x3FFF, true},    {"16f628a", 0x3FFE, false},    {"16f628a", 0x1FFF, false},
      {"12c508/518", 0x0FFF, true}, {"12c508/518", 0x0FFE, false}, {"12ce673", 0x3FFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + Hex4(c.chip));
    Use(c.part);
    sim.SetConfigWord(c.chip);
    EXPECT_EQ(Main().PicBlancConfig(), c.blank);
    EXPECT_EQ(Status(), "Configuration Word Blanc Check...");
    EXPECT_EQ(LastCommand(), "20|02");
  }
}

TEST_F(Locations, VerifyConfig) {
  struct Case {
    const char* part;
    uint16_t chip;
    const char* field;
    bool same;
  };
  // A field with a non-hex character, as "21F_", makes the verify fail; it does not throw.
  const Case cases[] = {
      {"16f628a", 0x3F18, "3F18", true},
      {"16f628a", 0x3F18, "3F19", false},
      {"16f628a", 0x3F18, "1F18", false},
      {"12c508/518", 0x0FEA, "0FEA", true},
      {"12c508/518", 0x0FEA, "1FEA", false},  // read masked to 12 bits, compared as text
      // The write leaves bits 13-12 as the chip's own: only the others are compared.
      {"12f629/675", 0x21F4, "21F4", true},
      {"12f629/675", 0x21F4, "11F4", true},
      {"12f629/675", 0x21F4, "01F4", true},
      {"16f630/676", 0x11F4, "31F4", true},
      {"12f629/675", 0x21F4, "21F5", false},
      {"12f629/675", 0x21F4, "E1F4", false},  // bits 15-14 still count
      {"12f629/675", 0x21F4, "21F_", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + Hex4(c.chip) + " against " + c.field);
    Use(c.part);
    sim.SetConfigWord(c.chip);
    Field(Main().ConfigMaskEdit, c.field);
    EXPECT_EQ(Main().PicVerifyConfig(), c.same);
    EXPECT_EQ(Status(), "Verify Configuration Word...");
  }
}

TEST_F(Locations, WriteConfigPerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    Main().WatchdogCbx->SetChecked(false);
    // Builds ConfigWord from the controls with the watchdog off; this is the word the write should
    // take.
    Main().ControlsToConfig(0);
    const uint16_t controls = toviku::ConfigWord;
    // The field's band-gap bits go into ConfigWord; the chip keeps its own.
    Field(Main().ConfigMaskEdit, Bandgap() ? "1000" : "0000");
    // For example, a fresh 12f629/675 holds 0x21FF, so the chip gets 0x2000 | (controls & 0x0FFF),
    // while ConfigWord gets bit 12 from the field.
    const uint16_t written = Bandgap() ? uint16_t(controls | 0x1000) : controls;
    const uint16_t chipGets = Bandgap() ? uint16_t((sim.ConfigWord() & 0x3000) | (controls & 0x0FFF)) : controls;
    sim.ClearLog();
    ASSERT_TRUE(Main().PicWriteConfig(0));
    EXPECT_EQ(Logged(),
              PowerOnLog() + CfgPos() + (Bandgap() ? " " + ReadWordLog() : "") + " " + WriteLog(chipGets) + " 20|02");
    EXPECT_EQ(toviku::ConfigWord, written);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), Hex4(written));
    EXPECT_EQ(Status(), "Writing Configuration Word...");
    // What was written verifies, band-gap bits or not.
    EXPECT_TRUE(Main().PicVerifyConfig());
  }
}

TEST_F(Locations, ProtectAllWritesTheProtectAllWordAndKeepsTheControlsWord) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // Mode 2 builds the protect-all word; it is recorded first so it can be compared with the mode
    // 0 word.
    Main().ControlsToConfig(2);
    const uint16_t protectAll = toviku::ConfigWord;
    Main().ControlsToConfig(0);
    const uint16_t controls = toviku::ConfigWord;
    ASSERT_NE(protectAll, controls);
    Field(Main().ConfigMaskEdit, "0000");
    ASSERT_TRUE(Main().PicWriteConfig(2));
    const uint16_t chipGets = Bandgap() ? uint16_t((sim.ConfigWord() & 0x3000) | (protectAll & 0x0FFF)) : protectAll;
    EXPECT_EQ(ProgrammedWords(), std::vector<uint16_t>{chipGets});
    // After a protect-all write, both ConfigWord and the field show the mode 0 controls word, not
    // the word sent to the chip.
    EXPECT_EQ(toviku::ConfigWord, controls);
    EXPECT_EQ(Main().ConfigMaskEdit->Text(), Hex4(controls));
  }
}

TEST_F(Locations, PlainConfigAccessLeavesTheWindowAlone) {
  Use("12f629/675");  // a fresh chip carries the band-gap bits 10
  toviku::ConfigWord = 0x0123;
  Field(Main().ConfigMaskEdit, "0123");
  Main().MsgLabel->SetCaption("before");
  uint16_t w = 0;
  ASSERT_TRUE(Main().ReadPicConfig(w));
  // The raw word with the band-gap bits 10, read without changing any field or variable.
  EXPECT_EQ(w, 0x21FF);
  EXPECT_EQ(Logged(), PowerOnLog() + " 32=00" + CfgPos() + " " + ProgPrep(1) + " 21|20 20|02");

  sim.ClearLog();
  ASSERT_TRUE(Main().WritePicConfig(0x3FFF, true));
  // With keeping on, 0x3FFF is merged as (0x21FF & 0x3000) | (0x3FFF & 0x0FFF) = 0x2FFF after
  // reading the chip's word.
  EXPECT_EQ(Logged(), PowerOnLog() + CfgPos() + " " + ReadWordLog() + " " + WriteLog(0x2FFF) + " 20|02");
  sim.ClearLog();
  ASSERT_TRUE(Main().WritePicConfig(0x1FFF, false));
  // With keeping off there is no read, and the word goes out unchanged.
  EXPECT_EQ(ProgrammedWords(), std::vector<uint16_t>{0x1FFF});

  EXPECT_EQ(toviku::ConfigWord, 0x0123);
  EXPECT_EQ(Main().ConfigMaskEdit->Text(), "0123");
  EXPECT_EQ(Status(), "before");
}

// ---- calibration word ---------------------------------------------------------------

TEST_F(Locations, CalibrationWordPerFamily) {
  for (const std::string& part : kFamilies) {
    SCOPED_TRACE(part);
    Use(part);
    // The calibration word lives at the part's last program address.
    const auto last = toviku::CurDev.PMLast;
    sim.SetProgramWord(last, 0x0C5A);
    sim.ClearLog();
    Main().MsgLabel->SetCaption("before");
    uint16_t w = 0;
    ASSERT_TRUE(Main().PicReadOscal(w));
    EXPECT_EQ(w, 0x0C5A);
    // Family 4 parts send one 21|08 before skipping to the last address; the others go there
    // directly.
    const std::string inc = Family4() ? " 21|08" : "";
    EXPECT_EQ(Logged(), PowerOnLog() + inc + " " + SkipLog(last) + " " + ReadWordLog() + " 20|02");

    // The cell is first set to erased, since a write can only clear bits, so 0x0C48 can land.
    sim.SetProgramWord(last, CoreMask());  // an EPROM cell takes only a word it can clear to
    sim.ClearLog();
    ASSERT_TRUE(Main().PicWriteOscal(0x0C48));
    EXPECT_EQ(Logged(), PowerOnLog() + inc + " " + SkipLog(last) + " " + WriteLog(0x0C48) + " 20|02");
    EXPECT_EQ(sim.ProgramWord(last), 0x0C48);
    // Neither calibration member sets a status text.
    EXPECT_EQ(Status(), "before");
  }
}

// ---- failures --------------------------------------------------------------------------

TEST_F(Locations, AFailedPowerOn) {
  uint16_t w = 0;
  struct Case {
    const char* name;
    std::function<bool()> run;
    bool powerOffAnyway;
  };
  const Case cases[] = {
      {"PicReadIDCode", [] { return Main().PicReadIDCode(); }, false},
      {"PicReadConfig", [] { return Main().PicReadConfig(); }, false},
      {"PicBlancIDCode", [] { return Main().PicBlancIDCode(); }, false},
      {"PicBlancConfig", [] { return Main().PicBlancConfig(); }, false},
      {"PicVerifyIDCode", [] { return Main().PicVerifyIDCode(); }, false},
      {"PicVerifyConfig", [] { return Main().PicVerifyConfig(); }, false},
      {"PicWriteIDCode", [] { return Main().PicWriteIDCode(); }, false},
      {"PicWriteConfig", [] { return Main().PicWriteConfig(0); }, false},
      {"ReadPicConfig", [&] { return Main().ReadPicConfig(w); }, false},
      {"PicReadOscal", [&] { return Main().PicReadOscal(w); }, true},
      {"PicWriteOscal", [] { return Main().PicWriteOscal(0x0C48); }, true},
      {"WritePicConfig", [] { return Main().WritePicConfig(0x3FFF, true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use("12c508/518");
    toviku::IDCode = 0x4321;
    Main().MsgLabel->SetCaption("before");
    // Refuses the power-on (an OR of 0x04 into 20), which the log records as 20|04!15.
    sim.FailAck({CommandMatch::Kind::Or, 0x20, 0x04});
    EXPECT_FALSE(c.run());
    // Only the three members marked true still send the power-off after a refused power-on; the
    // others stop at once.
    EXPECT_EQ(Logged(), std::string("26=00 24=60 20|04!15") + (c.powerOffAnyway ? " 20|02" : ""));
    EXPECT_EQ(Status(), "before");
    EXPECT_EQ(toviku::IDCode, 0x4321);
  }
}

TEST_F(Locations, FailedExchangesEndWithThePowerOff) {
  const CommandMatch blockRead{CommandMatch::Kind::Or, 0x21, 0x20};
  const CommandMatch readWord{CommandMatch::Kind::Or, 0x21, 0x04};
  uint16_t w = 0;
  struct Case {
    const char* what;
    std::function<bool()> run;
    std::function<void(picsim::Simulator&)> fault;
  };
  const Case cases[] = {
      {"ID read refused", [] { return Main().PicReadIDCode(); }, [&](auto& s) { s.FailAck(blockRead); }},
      {"ID read garbled", [] { return Main().PicVerifyIDCode(); }, [&](auto& s) { s.BadBlockCheck(blockRead); }},
      {"configuration read cut", [] { return Main().PicReadConfig(); }, [&](auto& s) { s.CutReply(blockRead, 3); }},
      {"32h refused", [] { return Main().PicBlancConfig(); },
       [](auto& s) {
         // The 32h command refused at its write.
         s.FailAck({CommandMatch::Kind::Write, 0x32});
       }},
      {"load configuration refused", [] { return Main().PicVerifyConfig(); },
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::Or, 0x21, 0x01});
       }},
      {"configuration word not programmed", [] { return Main().PicWriteConfig(0); },
       [](auto& s) { s.FailWordProgram(); }},
      {"band-gap read refused", [] { return Main().WritePicConfig(0x3FFF, true); },
       [&](auto& s) { s.FailAck(readWord); }},
      {"calibration read garbled", [&] { return Main().PicReadOscal(w); },
       [](auto& s) {
         // The first byte of the reply to the 23 query is replaced with a non-hex character.
         s.GarbleReply({CommandMatch::Kind::Read, 0x23}, 1, 'Z');
       }},
      {"calibration advance refused", [] { return Main().PicWriteOscal(0x3480); },
       [](auto& s) {
         s.FailAck({CommandMatch::Kind::Or, 0x20, 0x80});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use("12f629/675");
    toviku::IDCode = 0x4321;
    toviku::ConfigWord = 0x0123;
    c.fault(sim);
    EXPECT_FALSE(c.run());
    Drain();  // what a failure left on the line must not answer the next case
    // Polls until exactly one power-off is logged, whichever exchange failed.
    EXPECT_TRUE(Eventually([&] { return Count(LogEntry::Kind::Or, 0x20, 0x02) == 1; })) << Logged();
    EXPECT_FALSE(sim.Powered());
    // A failure never leaves a partial result in IDCode.
    EXPECT_EQ(toviku::IDCode, 0x4321);
  }
}

TEST_F(Locations, AFieldThatIsNotHexadecimalEscapesAfterThePowerOff) {
  struct Case {
    const char* part;
    platform::TMaskEdit* field;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"16f628a", Main().IDCodeMaskEdit, [] { return Main().PicWriteIDCode(); }},
      {"12f629/675", Main().ConfigMaskEdit, [] { return Main().PicWriteConfig(0); }},
      {"16f630/676", Main().ConfigMaskEdit, [] { return Main().PicWriteConfig(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Use(c.part);
    // '_' and 'G' are not hex digits, so converting the field throws.
    c.field->SetText("1G_4");
    EXPECT_THROW(c.run(), platform::EConvertError);
    // The conversion fails only after the power-on, and the power-off is still sent before the
    // exception leaves.
    EXPECT_EQ(Logged(), PowerOnLog() + " 20|02");  // nothing was positioned or programmed
    EXPECT_FALSE(sim.Powered());
    // The exception still clears the running mark, so no operation is left marked as in progress.
    EXPECT_FALSE(toviku::OperationRunning());
  }
  // Other parts do not read the configuration field.
  Use("16f628a");
  Main().ConfigMaskEdit->SetText("1G_4");
  // The same text goes unread by a part without band-gap bits, so its write succeeds.
  EXPECT_TRUE(Main().PicWriteConfig(0));
}

// Each member with a status text shows it and handles pending events once,
// after the power-on and before its own first command; the Comm Pad is kept
// off the line meanwhile.
TEST_F(Locations, StatusFirstThenOneEventPass) {
  struct Case {
    const char* status;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"Reading ID Code ...", [] { return Main().PicReadIDCode(); }},
      {"Reading Configuration Word ...", [] { return Main().PicReadConfig(); }},
      {"ID Code Blanc Check...", [] { return Main().PicBlancIDCode(); }},
      {"Configuration Word Blanc Check...", [] { return Main().PicBlancConfig(); }},
      {"Verify ID Code...", [] { return Main().PicVerifyIDCode(); }},
      {"Verify Configuration Word...", [] { return Main().PicVerifyConfig(); }},
      {"Writing ID Code...", [] { return Main().PicWriteIDCode(); }},
      {"Writing Configuration Word...", [] { return Main().PicWriteConfig(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Use("16f628a");
    // A valid ID field, so the write case runs to completion.
    Field(Main().IDCodeMaskEdit, "3FFF");
    std::string status, last;
    bool marked = false;
    // The posted action runs in the one event pass each member makes, so it records the status and
    // line state at that moment.
    ws.Post([&] {
      status = Status();
      last = LastCommand();
      marked = toviku::OperationRunning() && comms::ChipOperationRunning;
    });
    c.run();
    EXPECT_EQ(status, c.status);
    // The last command seen is the power-on, so the pass came before the member's own first
    // command.
    EXPECT_EQ(last, "20|04");
    EXPECT_TRUE(marked);
  }
}

}  // namespace
