// toviku: Intel HEX file load and save.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device/HexRecords.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "main/toviku.h"
#include "platform/Dialogs.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"
#include "platform/services/Paths.h"
#include "platform/services/TextFile.h"

namespace toviku {

using namespace platform;

namespace {

constexpr int kEepromBase = 0x2100;  // word address of EEPROM byte 0 in HEX files
constexpr int kRecordWords = 8;      // words per saved record
// The longest record, 255 data bytes, has 521 characters; room for blanks around it.
constexpr std::size_t kMaxHexLine = 1024;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // the parser let only hexadecimal digits through
}

std::string CaptionFor(const std::string& path) {
  return std::string("tovik ") + BuildStr + " - " + ExtractFileName(path);
}

}  // namespace

// ---- load ---------------------------------------------------------------------

bool TMainForm::NoTargetSelected() {
  if (PrgMemTargetCbx->Checked() || DataMemTargetCbx->Checked() || ConfigTargetCbx->Checked() ||
      IDCodeTargetCbx->Checked())
    return false;
  MessageDlg("No target selected!...", TMsgDlgType::mtWarning, mbOK);
  return true;
}

const char* const kHexNotLoaded = "The file was not loaded; nothing was changed.";

bool ReadHexFile(const std::string& Path,
                 const std::function<bool(const HexRecords::HexRecordReader&, std::string&)>& Take,
                 const std::string& Refused) {
  TextReader file(Path);
  HexRecords::HexRecordReader records;
  std::string line, fault;
  bool ended = false;
  for (;;) {
    const auto read = file.ReadLine(line, kMaxHexLine);
    if (read == TextReader::Read::End) break;
    if (read == TextReader::Read::TooLong) {
      fault = "Line " + std::to_string(records.LineNumber() + 1) + " is longer than any record can be.";
      break;
    }
    const auto step = records.Next(line);
    if (step == HexRecords::HexRecordReader::Step::End) {
      ended = true;
      break;
    }
    if (step == HexRecords::HexRecordReader::Step::Bad) {
      fault = "Line " + std::to_string(records.LineNumber()) + ": " + records.Fault + ".";
      break;
    }
    if (step == HexRecords::HexRecordReader::Step::Data && !Take(records, fault)) {
      fault = "Line " + std::to_string(records.LineNumber()) + ": " + fault + ".";
      break;
    }
  }
  file.Close();
  if (fault.empty() && !ended)
    fault = records.LineNumber() == 0
                ? std::string("The file is empty: it has no end record (") + HexRecords::HexEofRecord + ")."
                : "The file ends after line " + std::to_string(records.LineNumber()) + " without an end record (" +
                      HexRecords::HexEofRecord + "): it may be cut off.";
  if (fault.empty()) return true;
  MessageDlg(Path + "\n" + fault + "\n" + Refused, TMsgDlgType::mtError, mbOK);
  return false;
}

bool TMainForm::LoadPicFile(bool ShowResult) { return LoadPicFile(ShowResult, kHexNotLoaded); }

bool TMainForm::LoadPicFile(bool ShowResult, const std::string& Refused) {
  const std::string fileName = OpenDialog1->FileName();

  int progHigh = 0, dataHigh = 0;
  bool progFound = false, dataFound = false, configFound = false, idFound = false;
  // The file is read into these first and taken over only once it has been
  // read whole: an empty text is a cell the file does not set.
  std::vector<std::string> prog(ProgMem::kProgWords), data(DataMem::kDataBytes);
  std::string configText;  // the last configuration record's data
  unsigned id = 0;
  // Address after the last ID record taken: a record that starts there, on
  // the ID locations, goes on with the same code.
  int idNext = -1;

  // One record, or the part of one that lies in a single area; false with
  // `fault` when it runs off an image.
  auto take = [&](int a, int w, const std::string& text, std::string& fault) {
    if (PrgMemTargetCbx->Checked() && a <= CurDev.PMLast && w > 0) {
      if (a + w > ProgMem::kProgWords) {
        fault = "program memory address " + IntToHex(ProgMem::kProgWords, 4) + "h is outside the image";
        return false;
      }
      for (int i = 0; i < w; ++i) prog[a + i] = text.substr(4 * static_cast<std::size_t>(i), 4);
      progFound = true;
      progHigh = std::max(progHigh, a + w - 1);
    }
    if (DataMemTargetCbx->Checked() && a >= kEepromBase && a <= kEepromBase + CurDev.DMLast && w > 0) {
      const int e = a - kEepromBase;
      if (e + w > DataMem::kDataBytes) {
        fault = "data memory address " + IntToHex(DataMem::kDataBytes, 4) + "h is outside the image";
        return false;
      }
      // The EEPROM byte is the word's low byte; its high byte is not used.
      for (int i = 0; i < w; ++i) data[e + i] = text.substr(4 * static_cast<std::size_t>(i) + 2, 2);
      dataFound = true;
      dataHigh = std::max(dataHigh, e + w - 1);
    }
    if (ConfigTargetCbx->Checked() && a == CurDev.CfgAddr) {
      configFound = true;
      // A record without a word still counts as the configuration record, but
      // has no word to show.
      if (w > 0) configText = text;
    }
    if (IDCodeTargetCbx->Checked() && a >= CurDev.IDAddr && a <= CurDev.IDAddr + 4) {
      idFound = true;
      // One ID location per digit, in its low nibble: the last four count.
      // Tools that write a record per word or two cut the ID into pieces.
      if (a != idNext || a > CurDev.IDAddr + 3) id = 0;
      for (int i = 0; i < w; ++i) id = (id * 16 + static_cast<unsigned>(DigitValue(text[4 * i + 3]))) & 0xFFFF;
      idNext = a + w;
    }
    return true;
  };

  const bool whole = ReadHexFile(
      fileName,
      [&](const HexRecords::HexRecordReader& records, std::string& fault) {
        // A record that runs on into the ID locations, the configuration word or
        // the EEPROM (tools join whatever lies next to each other, such as a
        // program's last word and the ID) is cut there, each piece to its area.
        int a = records.Addr;
        const int end = a + records.Count;
        int cuts[] = {CurDev.IDAddr, CurDev.CfgAddr, kEepromBase, end};
        std::sort(std::begin(cuts), std::end(cuts));
        for (int cut : cuts) {
          if (cut <= a || cut > end) continue;
          if (!take(a, cut - a,
                    records.Data.substr(4 * static_cast<std::size_t>(a - records.Addr),
                                        4 * static_cast<std::size_t>(cut - a)),
                    fault))
            return false;
          a = cut;
        }
        return records.Count != 0 || take(a, 0, std::string(), fault);
      },
      Refused);
  if (!whole) return false;

  SetCaption(CaptionFor(fileName));
  for (int a = 0; a < ProgMem::kProgWords; ++a)
    if (!prog[a].empty()) ProgMem::SetWordText(a, prog[a]);
  for (int e = 0; e < DataMem::kDataBytes; ++e)
    if (!data[e].empty()) DataMem::SetByteText(e, data[e]);
  if (!configText.empty()) {
    ConfigWord = static_cast<uint16_t>(StrToInt("$" + configText.substr(0, 4)));
    ConfigMaskEdit->SetText(configText);  // the mask keeps the first word's four digits
    ConfigToControls();
  }
  if (idNext >= 0) {
    IDCode = static_cast<uint16_t>(id);
    IDCodeMaskEdit->SetText(IntToHex(IDCode, 4));
  }

  std::string missing;
  if (PrgMemTargetCbx->Checked() && !progFound) missing += "<Program> ";
  if (DataMemTargetCbx->Checked() && !dataFound) missing += "<Data> ";
  if (ConfigTargetCbx->Checked() && !configFound) missing += "<Configuration> ";
  if (IDCodeTargetCbx->Checked() && !idFound) missing += "<ID Code> ";
  if (!missing.empty()) {
    MessageDlg(missing + "Records NOT found", TMsgDlgType::mtWarning, mbOK);
    return false;
  }

  ReLoadMenuItem->SetEnabled(true);
  SaveProjectAsMenuItem->SetEnabled(true);
  HexFileName = fileName;
  if (PrgMemTargetCbx->Checked() && PMFromFileCbx->Checked()) ProgEndMaskEdit->SetText(IntToHex(progHigh, 4));
  if (DataMemTargetCbx->Checked() && DMFromFileCbx->Checked()) DataEndMaskEdit->SetText(IntToHex(dataHigh, 2));
  if (ShowResult) MessageDlg("File loaded successfully", TMsgDlgType::mtInformation, mbOK);
  return true;
}

// The running operation owns the images, the boxes and the device: a load
// under it would change what it reads or writes.
void TMainForm::FileOpenMenuItemClick(TObject*) {
  if (RefusedWhileRunning("load a file")) return;
  if (NoTargetSelected()) return;
  OpenDialog1->SetFilterIndex(1);
  if (OpenDialog1->Execute()) LoadPicFile(true);
}

void TMainForm::ReLoadMenuItemClick(TObject*) {
  if (RefusedWhileRunning("reload the file")) return;
  if (NoTargetSelected()) return;
  if (HexFileName.empty()) {
    if (OpenDialog1->Execute()) LoadPicFile(true);
    return;
  }
  LoadPicFile(true);
}

// ---- save ---------------------------------------------------------------------

void TMainForm::FileSaveMenuItemClick(TObject*) {
  if (NoTargetSelected()) return;
  int32_t dataEnd = 0, dataStart = 0, progEnd = 0, progStart = 0;
  if (!TryStrToInt("$" + DataEndMaskEdit->Text(), dataEnd) ||
      !TryStrToInt("$" + DataStartMaskEdit->Text(), dataStart) ||
      !TryStrToInt("$" + ProgEndMaskEdit->Text(), progEnd) ||
      !TryStrToInt("$" + ProgStartMaskEdit->Text(), progStart)) {
    ShowMessage("Min or Max Address Error!");
    return;
  }
  if (!SaveDialog1->Execute()) return;
  const std::string fileName = SaveDialog1->FileName();
  SetCaption(CaptionFor(fileName));

  std::string text;
  auto add = [&text](const std::string& record) { text += record + "\n"; };
  // Whole records of eight words, then the rest. The rest is counted in 16
  // bits, as the address fields are: a start more than one past the end
  // makes it 65535 words, which run off the image.
  auto ranges = [&add](int start, int end, std::string (*build)(int, int)) {
    int a = start;
    for (; a + kRecordWords - 1 <= end; a += kRecordWords) add(build(a, kRecordWords));
    const int rest = (end - a + 1) & 0xFFFF;
    if (rest != 0) add(build(a, rest));
  };
  if (PrgMemTargetCbx->Checked()) ranges(progStart, progEnd, HexRecords::BuildProgMemHexRecord);
  if (DataMemTargetCbx->Checked()) ranges(dataStart, dataEnd, HexRecords::BuildDataMemHexRecord);
  if (ConfigTargetCbx->Checked()) {
    ControlsToConfig(0);
    add(HexRecords::BuildWordHexRecord(static_cast<uint16_t>(2 * CurDev.CfgAddr), ConfigWord));
  }
  if (IDCodeTargetCbx->Checked())
    add(HexRecords::BuildIDCodeHexRecord(static_cast<uint16_t>(2 * CurDev.IDAddr), IntToHex(IDCode, 4)));
  add(HexRecords::HexEofRecord);
  SaveFileWhole(fileName, text);
}

}  // namespace toviku
