// toviku: streaming write and verify. The image goes to the programmer in
// blocks of up to 8 words; the programmer acknowledges each block twice,
// once received (receipt) and once programmed or compared (completion), and
// the next block is already on its way while the chip works on the one
// before. On the line, per block k: receipt k, then, after block k + 1 has
// gone out, completion k followed by receipt k + 1; the completion of the
// last block is the final reply.
#include <poll.h>

#include <cerrno>
#include <string>

#include "device/HexRecords.h"
#include "device/PicOps.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "link/ProgrammerLink.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"

namespace toviku {

using namespace platform;

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint16_t kBlockWords = 8;  // the programmer's stream block

// These parts program their flash in whole 8-word rows, and their data
// EEPROM stream wants bit 4 of the mode byte clear.
bool IsEightWordPart() { return CurDev.Name == "16f873a/874a" || CurDev.Name == "16f876a/877a"; }

std::string OperationWord(bool Verify) { return Verify ? "Verify " : "Writing "; }
std::string AreaWord(bool Data) { return Data ? "Data " : "Program "; }

// 71h := 00h resets the programmer's stream, 21h then starts it.
bool StartStream(bool Verify) {
  return ProgrammerLink::RegWrite(0x71, 0x00) && ProgrammerLink::RegWrite(0x21, Verify ? 0x40 : 0x10);
}

// A read that brought nothing means "the programmer is still busy" only while
// the line is there: on a closed descriptor or a hung-up line every read fails
// at once, and the stream would wait for ever at full speed.
bool LineAlive() {
  if (ProgrammerLink::PortHandle <= 0) return false;
  pollfd p{ProgrammerLink::PortHandle, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return errno == EINTR;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

// One run, with the replies the programmer still owes it: a block that went
// out owes its receipt and its completion. After a refused completion the
// programmer has stopped its stream and a later block gets only its refused
// receipt; a refused receipt drops its block.
struct Stream : TMainForm::StreamState {
  unsigned RepliesDue = 0;
};

// Switches the target off when the run leaves by any way, an escaping
// conversion error of an image cell included; made once power-on succeeded.
// The chip finishes a block in flight whatever the run does, so the replies
// still due are taken off the line first (each within the link's 0.2 s, up
// to the first that does not come): else the power-off would take a late
// reply for its own acknowledgement, its own 06h would stay on the line for
// the next command, and the run would end before the programmer has
// switched the target off.
class PowerOffOnExit {
 public:
  PowerOffOnExit(TMainForm& f, const Stream& S) : f_(f), S_(S) {}
  ~PowerOffOnExit() {
    uint8_t late = 0;
    for (unsigned i = 0; i < S_.RepliesDue && ProgrammerLink::PortReadByte(late); ++i) {
    }
    f_.PicPowerOff();
  }
  PowerOffOnExit(const PowerOffOnExit&) = delete;
  PowerOffOnExit& operator=(const PowerOffOnExit&) = delete;

 private:
  TMainForm& f_;
  const Stream& S_;
};

// Everything before the first block: status text, the 12-bit core's step off
// its configuration word, the area's mode byte, positioning, the progress
// bar and the stream start. `RewriteMode`: the 8-word parts' data streams.
bool PrepareStream(TMainForm& f, TMainForm::StreamState& S, bool RewriteMode) {
  f.MsgLabel->SetCaption(OperationWord(S.Verify) + AreaWord(S.Data) + "Memory ...");
  if (CurDev.Algo == 4 && !PicOps::IncAddress()) return false;
  if (S.Data) {
    if (RewriteMode && !ProgrammerLink::RegWrite(0x24, CurDev.Flags & 0xEF)) return false;
    if (!ProgrammerLink::RegOr(0x24, 0x01)) return false;
    if (!f.PicGoDataStartAddress(S.NextAddr, S.EndExcl)) return false;
  } else if (!f.PicGoStartAddress(S.NextAddr, S.EndExcl)) {
    return false;
  }
  TProgressBar& bar = *f.ProgressBar;
  bar.SetMax(S.EndExcl - S.NextAddr);
  bar.SetPosition(bar.Min());
  bar.SetStep(kBlockWords);
  return StartStream(S.Verify);
}

// One block of the image from NextAddr on. Its cells are converted before
// the first of its bytes goes out: a cell that is not hexadecimal raises the
// conversion error (naming the cell) then, and the power-off that follows
// reaches the programmer as a frame of its own, not as the tail of a broken
// block.
bool SendBlock(const TMainForm::StreamState& S, uint16_t n) {
  const TStringGrid& g = S.Data ? *DataMem::DataMemForm->DMemEditSG : *ProgMem::ProgMemForm->PMemViewSG;
  const HexRecords::ImageArea area = S.Data ? HexRecords::ImageArea::Data : HexRecords::ImageArea::Program;
  for (unsigned a = S.NextAddr; a < S.NextAddr + n; ++a) {
    const int addr = static_cast<int>(a);
    (void)HexRecords::CellValue(area, addr, g.Cells(addr % 16 + 1, addr / 16 + 1));
  }
  return S.Data ? PicOps::SendDataMemBlock(S.NextAddr, n) : PicOps::SendProgMemBlock(S.NextAddr, n);
}

// The error step takes the refused receipt off the line, if one is due, and
// either restarts the stream or ends the run: nothing is owed after it.
bool FailedReply(TMainForm& f, Stream& S, bool Final) {
  const bool goOn = f.WorkLoopError(S, Final);
  S.RepliesDue = 0;
  return goOn;
}

// The turns of one run. A turn sends at most one block and reads at most one
// byte, so the window waits at most one block and one 0.2 s read. `Rows`: the
// 8-word parts' write, whole blocks only and no error step.
bool RunStream(TMainForm& f, Stream& S, bool Rows) {
  for (;;) {
    if (!Stopped) {
      if (!S.AwaitingReceipt) {
        uint16_t n = 0;
        if (S.NextAddr + kBlockWords <= S.EndExcl)
          n = kBlockWords;
        else if (!Rows && S.NextAddr < S.EndExcl)
          n = static_cast<uint16_t>(S.EndExcl - S.NextAddr);
        if (n != 0) {
          if (!SendBlock(S, n)) return false;
          S.RepliesDue += 2;
          S.AwaitingReceipt = true;
          S.InFlight = static_cast<uint16_t>(S.InFlight + n);
          S.NextAddr = static_cast<uint16_t>(S.NextAddr + n);
        }
      }
      if (ProgrammerLink::PortReadByte(S.Reply)) {
        if (S.RepliesDue > 0) --S.RepliesDue;
        if (S.AwaitingReceipt && S.AwaitingDone) {
          // The older block's completion; its successor awaits its receipt.
          if (S.Reply == kAck) {
            f.ProgressBar->StepIt();
            S.AwaitingDone = false;
            S.InFlight = static_cast<uint16_t>(S.InFlight - kBlockWords);
          } else {
            S.RepliesDue = 1;  // the successor's refused receipt
            if (Rows || !FailedReply(f, S, false)) return false;
          }
        } else if (S.AwaitingReceipt) {
          // A refused receipt means the block never reached the chip: no
          // position to report, nothing to retry.
          if (S.Reply != kAck) {
            S.RepliesDue = 0;
            return false;
          }
          S.AwaitingReceipt = false;
          S.AwaitingDone = true;
        } else if (S.Reply == kAck) {
          WorkDone = true;  // the final reply
        } else {
          S.RepliesDue = 0;
          if (Rows || !FailedReply(f, S, true)) return false;
        }
      } else if (!LineAlive()) {
        return false;
      }
    }
    if (AbortRequested || WorkDone) {
      f.ProgressBar->StepIt();
      f.Work();
      return true;
    }
    if (Stopped)
      f.PausedTurn();  // sleeps until Continue, Abort or any other event
    else
      f.Work();
  }
}

}  // namespace

bool TMainForm::WorkLoop(bool Verify, bool Data) {
  ChipOperation op;
  Stopped = AbortRequested = WorkDone = false;
  Stream S;
  S.Verify = Verify;
  S.Data = Data;
  if (!PicPowerOn()) return false;
  PowerOffOnExit off(*this, S);
  if (!PrepareStream(*this, S, Data && IsEightWordPart())) return false;
  return RunStream(*this, S, false);
}

bool TMainForm::WorkLoop_Pkg8(bool Data) {
  ChipOperation op;
  Stopped = AbortRequested = WorkDone = false;
  // Whole rows only: a range that does not start on a row or end on a row's
  // last word is refused before anything goes to the programmer. A field
  // that is not hexadecimal is left to the positioning, which refuses it.
  int32_t first = 0, last = 0;
  const TMaskEdit& startEdit = Data ? *DataStartMaskEdit : *ProgStartMaskEdit;
  const TMaskEdit& endEdit = Data ? *DataEndMaskEdit : *ProgEndMaskEdit;
  if (TryStrToInt("$" + startEdit.Text(), first) && TryStrToInt("$" + endEdit.Text(), last) &&
      ((first & 7) != 0 || (last & 7) != 7))
    return false;
  Stream S;
  S.Verify = false;
  S.Data = Data;
  if (!PicPowerOn()) return false;
  PowerOffOnExit off(*this, S);
  if (!PrepareStream(*this, S, false)) return false;
  return RunStream(*this, S, true);
}

bool TMainForm::WorkLoopError(StreamState& S, bool Final) {
  // Not final: the later block's receipt follows the failed completion; the
  // programmer has stopped the stream, so it is a refusal and of no use.
  uint8_t discarded = 0;
  (void)ProgrammerLink::PortReadByte(discarded);
  if (!ProgrammerLink::RegRead(0x35, S.Reply)) return false;
  // 35h counts back from the failed block's end (1 = its last word). The
  // older block of a pair is always a whole one; at the final reply the
  // last block holds every word still in flight. A position outside its
  // block would restart the stream at a word of another block or outside
  // the range: the programmer's state is not what the stream relies on.
  const uint16_t n = S.Reply;
  const uint16_t blockWords = Final ? S.InFlight : kBlockWords;
  if (n == 0 || n > blockWords) return false;
  const uint16_t failing =
      Final ? static_cast<uint16_t>(S.NextAddr - n) : static_cast<uint16_t>(S.NextAddr - S.InFlight + kBlockWords - n);
  const std::string text =
      "Error " + OperationWord(S.Verify) + AreaWord(S.Data) + "Memory Address $" + IntToHex(failing, 4);
  // A box closed by its frame chose nothing: ask again until one of the
  // three buttons answers (the stream cannot go on without a choice).
  TModalResult answer = mrNone;
  for (;;) {
    answer = MessageDlg(text, TMsgDlgType::mtError, mbAbortRetryIgnore);
    if (answer == mrAbort || answer == mrRetry || answer == mrIgnore) break;
    if (Application().Terminated()) return false;
  }
  if (answer == mrAbort) {
    AbortRequested = true;
    return true;
  }
  if (answer == mrIgnore && Final && n == 1) {
    WorkDone = true;  // the range's last word: nothing left to send
    return true;
  }
  // Retry goes on at the failing word, where the programmer's counter
  // stands; Ignore steps the counter past it first.
  S.NextAddr = answer == mrRetry ? failing : static_cast<uint16_t>(failing + 1);
  S.InFlight = 0;
  S.AwaitingReceipt = false;
  S.AwaitingDone = false;
  if (answer == mrIgnore && !PicOps::IncAddress()) return false;
  return StartStream(S.Verify);
}

bool TMainForm::PicWriteProgMem() { return IsEightWordPart() ? WorkLoop_Pkg8(false) : WorkLoop(false, false); }
bool TMainForm::PicWriteDataMem() { return WorkLoop(false, true); }
bool TMainForm::PicVerifyProgMem() { return WorkLoop(true, false); }
bool TMainForm::PicVerifyDataMem() { return WorkLoop(true, true); }

}  // namespace toviku
