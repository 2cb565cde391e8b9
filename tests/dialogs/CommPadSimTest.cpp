// The Comm Pad's commands against the simulated programmer on a pty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/dialogs/DialogsFixture.h"
#include "tests/picsim/SimFixture.h"

namespace {

using namespace platform;
using comms::TCommsForm;
using picsim::CommandMatch;
using picsim::LogEntry;

// The texts of the plain one-OK boxes that the command handlers show. The first follows any failed
// exchange with the programmer. The second appears when comms::ChipOperationRunning refuses a
// command.
constexpr const char* kCommError = "Communication Error";
constexpr const char* kBusy = "Programmer busy: wait until the running operation has ended";

// One value per command button of the pad; kAllCmds holds all six, so the loops over it reach
// every button.
enum class Cmd { R, RNext, RPrev, W, Or, And };
constexpr Cmd kAllCmds[] = {Cmd::R, Cmd::RNext, Cmd::RPrev, Cmd::W, Cmd::Or, Cmd::And};

// Returns the button's caption and is used only to label SCOPED_TRACE output; "?" is reached only
// for a value outside the enum.
const char* Name(Cmd c) {
  switch (c) {
    case Cmd::R:
      return "R";
    case Cmd::RNext:
      return "R+";
    case Cmd::RPrev:
      return "R-";
    case Cmd::W:
      return "W";
    case Cmd::Or:
      return "Or";
    case Cmd::And:
      return "And";
  }
  return "?";
}

// Runs the real windows against the simulator that SimOnPty opens on a pty, with ProgrammerLink
// aimed at the simulator's slave side, so that each button click goes over the line and lands in
// sim's log.
class CommPadOnSim : public SimOnPty {
 protected:
  void SetUp() override {
    SimOnPty::SetUp();
    // A fatal failure in the base setup leaves no simulator to talk to, so the windows are not
    // started at all.
    if (HasFatalFailure()) return;
    win.Start();
    // The port must name the slave path and be marked ready before any click; with PortReady false
    // every command stops at the port test instead (see APortNotInitialisedRefusesEveryCommand).
    ProgrammerLink::PortName = sim.SlavePath();
    ProgrammerLink::PortReady = true;
    pad().Show();
    // Clearing comes last, so the log starts empty for the test body whatever start-up and showing
    // sent.
    sim.ClearLog();
  }
  void TearDown() override {
    // The windows stop first, which also verifies any box expectations still open. The link
    // globals then go back to the not-ready state, and only then is the simulator taken down.
    win.Stop();
    ProgrammerLink::PortReady = false;
    ProgrammerLink::PortName.clear();
    SimOnPty::TearDown();
  }

  // Valid only between win.Start, which creates the form, and win.Stop, which resets the platform.
  static TCommsForm& pad() { return *comms::CommsForm; }
  // Maps each Cmd to its speed button; the final return only covers a value outside the enum.
  static TSpeedButton& Button(Cmd c) {
    switch (c) {
      case Cmd::R:
        return *pad().ReadBtn;
      case Cmd::RNext:
        return *pad().ReadNextBtn;
      case Cmd::RPrev:
        return *pad().ReadPrevBtn;
      case Cmd::W:
        return *pad().WriteBtn;
      case Cmd::Or:
        return *pad().OrBtn;
      case Cmd::And:
        return *pad().AndBtn;
    }
    return *pad().ReadBtn;
  }
  // Address first, then data. Setting the followed field's text also rewrites the bit row, so
  // after Fields the row shows the data value while it follows the data field.
  static void Fields(const char* adr, const char* data) {
    pad().AddressEdit->SetText(adr);
    pad().DataEdit->SetText(data);
  }
  // Joins the row's captions from bit 7 down to bit 0, so the result reads like the binary of the
  // followed field: 99h gives "10011001".
  static std::string Bits() {
    std::string s;
    for (TLabel* l : {pad().Bit7Lbl, pad().Bit6Lbl, pad().Bit5Lbl, pad().Bit4Lbl, pad().Bit3Lbl, pad().Bit2Lbl,
                      pad().Bit1Lbl, pad().Bit0Lbl})
      s += l->Caption();
    return s;
  }
  // The plain box with one OK that the command handlers show.
  void ExpectPlain(const std::string& text) {
    win.ws.ExpectMessage(text).OfType(TMsgDlgType::mtCustom).WithButtons(mbOK);
  }

  // ws is a reference into win and must stay declared after it, because members are initialised in
  // declaration order.
  dt::Windows win;
  headless::Headless& ws = win.ws;
};

TEST_F(CommPadOnSim, EachButtonSendsItsRegisterCommand) {
  struct Case {
    Cmd cmd;
    const char *adr, *data;
    uint8_t reg, before;  // register the command goes to, and what it holds first
    LogEntry::Kind kind;
    uint8_t logged;  // the operand sent, or the value read
    // adrAfter and dataAfter are the field texts after the click; after is the register's value in
    // the simulator afterwards.
    const char *adrAfter, *dataAfter;
    uint8_t after;
  };
  // R+ on "FF" wraps to register 00h and the address shows "00"; R- on "00" wraps to FFh. A read
  // puts the value read into the data field, while W, Or and And leave the operand there. Or sends
  // 0Fh to a register holding 30h, which ends as 3Fh; And sends F0h to 3Ch, which ends as 30h.
  const Case cases[] = {
      {Cmd::R, "3A", "00", 0x3A, 0xC5, LogEntry::Kind::Read, 0xC5, "3A", "C5", 0xC5},
      {Cmd::R, "00", "FF", 0x00, 0x00, LogEntry::Kind::Read, 0x00, "00", "00", 0x00},
      {Cmd::RNext, "3A", "00", 0x3B, 0x5A, LogEntry::Kind::Read, 0x5A, "3B", "5A", 0x5A},
      {Cmd::RNext, "FF", "11", 0x00, 0x42, LogEntry::Kind::Read, 0x42, "00", "42", 0x42},
      {Cmd::RPrev, "3A", "00", 0x39, 0x07, LogEntry::Kind::Read, 0x07, "39", "07", 0x07},
      {Cmd::RPrev, "00", "11", 0xFF, 0xE1, LogEntry::Kind::Read, 0xE1, "FF", "E1", 0xE1},
      {Cmd::W, "3A", "A5", 0x3A, 0x00, LogEntry::Kind::Write, 0xA5, "3A", "A5", 0xA5},
      {Cmd::W, "FF", "FF", 0xFF, 0x00, LogEntry::Kind::Write, 0xFF, "FF", "FF", 0xFF},
      {Cmd::Or, "3A", "0F", 0x3A, 0x30, LogEntry::Kind::Or, 0x0F, "3A", "0F", 0x3F},
      {Cmd::And, "3A", "F0", 0x3A, 0x3C, LogEntry::Kind::And, 0xF0, "3A", "F0", 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.cmd)) + " " + c.adr + " " + c.data);
    Fields(c.adr, c.data);
    // The register is set before the log is cleared, so the log holds only what the click sends,
    // and exactly one entry is expected per command.
    sim.SetRegister(c.reg, c.before);
    sim.ClearLog();
    ASSERT_TRUE(ws.Click(Button(c.cmd)));
    const auto log = sim.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, c.kind);
    EXPECT_EQ(log[0].reg, c.reg);
    EXPECT_EQ(log[0].value, c.logged);
    // Every case is answered with the simulator's acknowledgement, so no command here may raise a
    // box; the check after the loop covers all ten.
    EXPECT_EQ(log[0].reply, picsim::kAck);
    EXPECT_EQ(pad().AddressEdit->Text(), c.adrAfter);
    EXPECT_EQ(pad().DataEdit->Text(), c.dataAfter);
    EXPECT_EQ(sim.Register(c.reg), c.after);
  }
  EXPECT_TRUE(ws.Boxes().empty());
}

TEST_F(CommPadOnSim, ASuccessfulReadRepaintsTheDataFieldAtOnce) {
  sim.SetRegister(0x44, 0x9C);
  Fields("44", "00");
  // Repaint counts start from here: each successful read, the stepping R+ included, adds exactly
  // one repaint of the data field.
  ws.ClearRecords();
  ASSERT_TRUE(ws.Click(*pad().ReadBtn));
  EXPECT_EQ(pad().DataEdit->Text(), "9C");
  EXPECT_EQ(ws.Repaints(*pad().DataEdit), 1u);
  ASSERT_TRUE(ws.Click(*pad().ReadNextBtn));
  EXPECT_EQ(ws.Repaints(*pad().DataEdit), 2u);

  // W, Or and And all succeed here yet add no repaint, so the count is still 2 after them.
  for (Cmd c : {Cmd::W, Cmd::Or, Cmd::And}) ASSERT_TRUE(ws.Click(Button(c)));
  // The match names only the command kind, without a register.
  sim.FailAck({CommandMatch::Kind::Read});
  // The box is expected before the click because it is shown, and answered, during the click
  // itself.
  ExpectPlain(kCommError);
  ASSERT_TRUE(ws.Click(*pad().ReadBtn));
  EXPECT_EQ(ws.Repaints(*pad().DataEdit), 2u) << "only a successful read paints";
}

TEST_F(CommPadOnSim, AFailedReadShowsCommunicationErrorAndKeepsTheSteppedAddress) {
  struct Fault {
    const char* what;
    std::function<void(picsim::Simulator&, uint8_t reg)> set;
  };
  // Each fault spoils the reply to a read of one register, as the labels name them. It sends a
  // different acknowledgement byte, puts a non-hex character at reply position 1 or 2, or cuts the
  // reply to one or two bytes.
  const Fault faults[] = {
      {"acknowledgement 15h",
       [](auto& s, uint8_t r) {
         s.FailAck({CommandMatch::Kind::Read, r});
       }},
      {"acknowledgement 00h",
       [](auto& s, uint8_t r) {
         s.FailAck({CommandMatch::Kind::Read, r}, 0x00);
       }},
      {"high digit Z",
       [](auto& s, uint8_t r) {
         s.GarbleReply({CommandMatch::Kind::Read, r}, 1, 'Z');
       }},
      {"low digit g",
       [](auto& s, uint8_t r) {
         s.GarbleReply({CommandMatch::Kind::Read, r}, 2, 'g');
       }},
      {"no digits",
       [](auto& s, uint8_t r) {
         s.CutReply({CommandMatch::Kind::Read, r}, 1);
       }},
      {"one digit",
       [](auto& s, uint8_t r) {
         s.CutReply({CommandMatch::Kind::Read, r}, 2);
       }},
  };
  struct Case {
    Cmd cmd;
    const char* adr;
    uint8_t reg;
    const char* adrAfter;
  };
  // The step is made before the read and kept when the read fails. R+ on "FF" leaves "00", R- on
  // "00" leaves "FF", and plain R keeps "3A".
  const Case cases[] = {{Cmd::R, "3A", 0x3A, "3A"}, {Cmd::RNext, "FF", 0x00, "00"}, {Cmd::RPrev, "00", 0xFF, "FF"}};
  for (const Fault& f : faults) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.what) + ", " + Name(c.cmd) + " on " + c.adr);
      // "99" is what the fields must still show after the failure, 10011001 in the bit row.
      Fields(c.adr, "99");
      // 5Ah lets the last read of register 3Ah, after the loop, show that the line works again.
      sim.SetRegister(c.reg, 0x5A);
      f.set(sim, c.reg);
      sim.ClearLog();
      ws.ClearRecords();
      ExpectPlain(kCommError);
      ASSERT_TRUE(ws.Click(Button(c.cmd)));
      ws.VerifyExpectations();
      // Exactly one box per failure, closed with OK.
      ASSERT_EQ(ws.Boxes().size(), 1u);
      EXPECT_EQ(ws.Boxes()[0].answer, mrOk);
      EXPECT_EQ(pad().AddressEdit->Text(), c.adrAfter);
      EXPECT_EQ(pad().DataEdit->Text(), "99");
      EXPECT_EQ(Bits(), "10011001");
      // A failed read leaves the data field unpainted.
      EXPECT_EQ(ws.Repaints(*pad().DataEdit), 0u);
      const auto log = sim.Log();
      // The read was still sent exactly once; only its reply is spoiled.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].kind, LogEntry::Kind::Read);
      EXPECT_EQ(log[0].reg, c.reg);
    }
  }
  // The line is in step again: the next read goes through.
  Fields("3A", "00");
  // After eighteen failed reads, the next read of 3Ah returns the 5Ah stored in the loop.
  ASSERT_TRUE(ws.Click(*pad().ReadBtn));
  EXPECT_EQ(pad().DataEdit->Text(), "5A");
}

TEST_F(CommPadOnSim, AFailedWriteOrAndShowsCommunicationErrorAndChangesNothing) {
  struct Case {
    Cmd cmd;
    CommandMatch::Kind kind;
    bool noReply;   // carried out, but the acknowledgement never comes
    uint8_t after;  // register 3Ah afterwards, 66h before
  };
  // When refused, the simulator answers with a bad acknowledgement and 66h stays. With no reply,
  // the command is carried out but nothing comes back: W leaves 81h, Or leaves 66h | 81h = E7h,
  // and And leaves 66h & 81h = 00h. Both give the same box and untouched fields.
  const Case cases[] = {
      {Cmd::W, CommandMatch::Kind::Write, false, 0x66}, {Cmd::Or, CommandMatch::Kind::Or, false, 0x66},
      {Cmd::And, CommandMatch::Kind::And, false, 0x66}, {Cmd::W, CommandMatch::Kind::Write, true, 0x81},
      {Cmd::Or, CommandMatch::Kind::Or, true, 0xE7},    {Cmd::And, CommandMatch::Kind::And, true, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.cmd)) + (c.noReply ? ", no reply" : ", refused"));
    Fields("3A", "81");
    sim.SetRegister(0x3A, 0x66);
    // CutReply with zero bytes lets the simulator act on the command yet send nothing back;
    // FailAck answers with a wrong acknowledgement instead.
    if (c.noReply)
      sim.CutReply({c.kind, 0x3A}, 0);
    else
      sim.FailAck({c.kind, 0x3A});
    ExpectPlain(kCommError);
    ASSERT_TRUE(ws.Click(Button(c.cmd)));
    ws.VerifyExpectations();
    EXPECT_EQ(pad().AddressEdit->Text(), "3A");
    EXPECT_EQ(pad().DataEdit->Text(), "81");
    EXPECT_EQ(sim.Register(0x3A), c.after);
  }
}

TEST_F(CommPadOnSim, APortNotInitialisedRefusesEveryCommand) {
  ProgrammerLink::PortReady = false;
  // With PortReady false, every command shows a box naming the current PortName and leaves both
  // fields as they were. This holds even for the non-hex address "G_", so the port test comes
  // before the fields are read.
  for (const char* port : {"/dev/ttyS0", "/dev/ttyUSB7"}) {
    ProgrammerLink::PortName = port;
    for (Cmd c : kAllCmds) {
      for (const char* adr : {"3A", "G_"}) {
        SCOPED_TRACE(std::string(Name(c)) + " on " + port + ", address " + adr);
        Fields(adr, "81");
        ExpectPlain(std::string("Communication Port ") + port + " Not Initialised");
        ASSERT_TRUE(ws.Click(Button(c)));
        ws.VerifyExpectations();
        EXPECT_EQ(pad().AddressEdit->Text(), adr);
        EXPECT_EQ(pad().DataEdit->Text(), "81");
      }
    }
  }
  // The port test comes first, also while a chip operation runs.
  comms::ChipOperationRunning = true;
  // PortName still holds the last name set in the loop above.
  ExpectPlain("Communication Port /dev/ttyUSB7 Not Initialised");
  ASSERT_TRUE(ws.Click(*pad().ReadBtn));
  // The line is never reached: nothing logged, nothing repainted.
  EXPECT_THAT(sim.Log(), ::testing::IsEmpty());
  EXPECT_EQ(ws.Repaints(*pad().DataEdit), 0u);
}

TEST_F(CommPadOnSim, ARunningChipOperationKeepsEveryCommandOffTheLine) {
  comms::ChipOperationRunning = true;
  for (Cmd c : kAllCmds) {
    SCOPED_TRACE(Name(c));
    Fields("FF", "81");
    // Each of the six commands is refused with the busy box, sends nothing and keeps its fields.
    ExpectPlain(kBusy);
    ASSERT_TRUE(ws.Click(Button(c)));
    ws.VerifyExpectations();
    EXPECT_EQ(pad().AddressEdit->Text(), "FF");
    EXPECT_EQ(pad().DataEdit->Text(), "81");
  }
  EXPECT_THAT(sim.Log(), ::testing::IsEmpty());

  comms::ChipOperationRunning = false;
  sim.SetRegister(0x00, 0x24);
  // With the flag cleared the same pad works again: R+ from "FF" wraps to 00h and reads the 24h
  // stored there.
  ASSERT_TRUE(ws.Click(*pad().ReadNextBtn));
  EXPECT_EQ(pad().AddressEdit->Text(), "00");
  EXPECT_EQ(pad().DataEdit->Text(), "24");
  EXPECT_EQ(sim.Log().size(), 1u);
}

TEST_F(CommPadOnSim, FieldsThatAreNotHexSendNothingAndShowNothing) {
  struct Case {
    Cmd cmd;
    const char *adr, *data;
  };
  std::vector<Case> cases;
  // Four non-hex addresses for all six commands, then four non-hex operands for the three commands
  // that send one; each click is ignored silently.
  for (Cmd c : kAllCmds)
    for (const char* adr : {"G_", "__", "5_", "_A"}) cases.push_back({c, adr, "81"});
  for (Cmd c : {Cmd::W, Cmd::Or, Cmd::And})
    for (const char* data : {"G_", "__", "_5", "ZZ"}) cases.push_back({c, "3A", data});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.cmd)) + " " + c.adr + " " + c.data);
    Fields(c.adr, c.data);
    ASSERT_TRUE(ws.Click(Button(c.cmd)));
    EXPECT_EQ(pad().AddressEdit->Text(), c.adr);
    EXPECT_EQ(pad().DataEdit->Text(), c.data);
  }
  // Across all 36 clicks: no exchange, no box and no repaint.
  EXPECT_THAT(sim.Log(), ::testing::IsEmpty());
  EXPECT_TRUE(ws.Boxes().empty());
  EXPECT_EQ(ws.Repaints(*pad().DataEdit), 0u);

  // A read takes only the address: what the data field holds does not matter.
  sim.SetRegister(0x3B, 0x7D);
  // Each read reaches register 3Bh: R on "3B", R- from "3C" and R+ from "3A". Each shows the 7Dh
  // stored there although the data field holds "G_".
  for (Cmd c : {Cmd::R, Cmd::RNext, Cmd::RPrev}) {
    SCOPED_TRACE(Name(c));
    Fields("3B", "G_");
    if (c == Cmd::RPrev) pad().AddressEdit->SetText("3C");
    if (c == Cmd::RNext) pad().AddressEdit->SetText("3A");
    ASSERT_TRUE(ws.Click(Button(c)));
    EXPECT_EQ(pad().AddressEdit->Text(), "3B");
    EXPECT_EQ(pad().DataEdit->Text(), "7D");
  }
  // Three reads give three log entries; the non-hex data field stopped none of them.
  EXPECT_EQ(sim.Log().size(), 3u);
}

TEST_F(CommPadOnSim, TheBitRowFollowsReadsAndSteps) {
  sim.SetRegister(0x3A, 0xA5);
  sim.SetRegister(0x3B, 0x01);
  sim.SetRegister(0x39, 0xFE);
  Fields("3A", "00");
  // Register 3Ah holds A5h, shown as 10100101 while the row follows the data field.
  ASSERT_TRUE(ws.Click(*pad().ReadBtn));
  EXPECT_EQ(Bits(), "10100101") << "on the data field: the value read";

  // A click on the address label moves the row to the address field: 3Ah gives 00111010.
  ASSERT_TRUE(ws.Click(*pad().AddressLbl));
  EXPECT_EQ(Bits(), "00111010");
  ASSERT_TRUE(ws.Click(*pad().ReadNextBtn));
  EXPECT_EQ(pad().DataEdit->Text(), "01");
  EXPECT_EQ(Bits(), "00111011") << "on the address field: the stepped address";
  // Two steps back from 3Bh: 3Ah, then 39h, where FEh is read.
  ASSERT_TRUE(ws.Click(*pad().ReadPrevBtn));
  ASSERT_TRUE(ws.Click(*pad().ReadPrevBtn));
  EXPECT_EQ(pad().AddressEdit->Text(), "39");
  EXPECT_EQ(pad().DataEdit->Text(), "FE");
  EXPECT_EQ(Bits(), "00111001");

  // A failing step still moves the row with the address.
  sim.FailAck({CommandMatch::Kind::Read, 0x38});
  ExpectPlain(kCommError);
  ASSERT_TRUE(ws.Click(*pad().ReadPrevBtn));
  EXPECT_EQ(pad().AddressEdit->Text(), "38");
  EXPECT_EQ(Bits(), "00111000");
  EXPECT_EQ(pad().DataEdit->Text(), "FE");

  // A bit click changes the field only; nothing goes out.
  sim.ClearLog();
  // Bit 7 set on address 38h gives B8h.
  ASSERT_TRUE(ws.Click(*pad().Bit7Lbl));
  EXPECT_EQ(pad().AddressEdit->Text(), "B8");
  EXPECT_THAT(sim.Log(), ::testing::IsEmpty());
}

}  // namespace
