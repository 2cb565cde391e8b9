// toviku: Intel HEX file load and save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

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

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // the parser let only hexadecimal digits through
}

// The image writers ignore a word outside the image; a record that runs off
// an image must end the load instead, with the words before it stored.
void CheckInImage(int a, int size, const char* image) {
  if (a >= size) throw std::out_of_range(std::string(image) + " address " + IntToHex(a, 4) + "h is outside the image");
}

std::string CaptionFor(const std::string& path) {
  return std::string("tovik ") + BuildStr + " - " + ExtractFileName(path);
}

}  // namespace

// ---- the new file of a save ---------------------------------------------------

TMainForm::NewFile::NewFile(const std::string& Path) : path_(CutPath(Path)), target_(path_) {
  if (path_.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, "Cannot create file", path_);
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link names and keep the link.
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // A file the user made read-only stays as it is, as it would when opened
  // for writing in place.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
    throw EInOutError::FromErrno(errno, "Cannot create file", path_);

  const auto slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // room for the suffix within a file name's 255 bytes
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = dir + "." + base + ".new" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      temp_ = name;
      return;
    }
    if (errno != EEXIST && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot create file", path_);
  }
  throw EInOutError::FromErrno(EEXIST, "Cannot create file", path_);
}

TMainForm::NewFile::~NewFile() {
  if (!committed_) ::unlink(temp_.c_str());
}

void TMainForm::NewFile::Write(const std::string& Text) {
  int fd;
  do {
    fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EInOutError::FromErrno(errno, "Cannot write file", path_);
  std::size_t done = 0;
  while (done < Text.size()) {
    const ssize_t n = ::write(fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      throw EInOutError::FromErrno(code, "Cannot write file", path_);
    }
    done += static_cast<std::size_t>(n);
  }
  // On the disk before the rename, so that a crash leaves the old file or the whole new one.
  if (::fdatasync(fd) != 0 && errno != EINVAL) {
    const int code = errno;
    ::close(fd);
    throw EInOutError::FromErrno(code, "Cannot write file", path_);
  }
  if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot write file", path_);
}

void TMainForm::NewFile::Commit() {
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) ::chmod(temp_.c_str(), old.st_mode & 07777);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw EInOutError::FromErrno(errno, "Cannot write file", path_);
  committed_ = true;
}

// ---- load ---------------------------------------------------------------------

bool TMainForm::NoTargetSelected() {
  if (PrgMemTargetCbx->Checked() || DataMemTargetCbx->Checked() || ConfigTargetCbx->Checked() ||
      IDCodeTargetCbx->Checked())
    return false;
  MessageDlg("No target selected!...", TMsgDlgType::mtWarning, mbOK);
  return true;
}

bool TMainForm::LoadPicFile(bool ShowResult) {
  const std::string fileName = OpenDialog1->FileName();
  SetCaption(CaptionFor(fileName));

  int progHigh = 0, dataHigh = 0;
  bool progFound = false, dataFound = false, configFound = false, idFound = false;

  TextReader file(fileName);
  HexRecords::HexRecordReader records;
  // Address after the last ID record taken: a record that starts there, on
  // the ID locations, goes on with the same code.
  int idNext = -1;

  // One record, or the part of one that lies in a single area.
  auto take = [&](int a, int w, const std::string& text) {
    if (PrgMemTargetCbx->Checked() && a <= CurDev.PMLast && w > 0) {
      for (int i = 0; i < w; ++i) {
        CheckInImage(a + i, ProgMem::kProgWords, "Program memory");
        ProgMem::SetWordText(a + i, text.substr(4 * static_cast<std::size_t>(i), 4));
      }
      progFound = true;
      progHigh = std::max(progHigh, a + w - 1);
    }
    if (DataMemTargetCbx->Checked() && a >= kEepromBase && a <= kEepromBase + CurDev.DMLast && w > 0) {
      const int e = a - kEepromBase;
      // The EEPROM byte is the word's low byte; its high byte is not used.
      for (int i = 0; i < w; ++i) {
        CheckInImage(e + i, DataMem::kDataBytes, "Data memory");
        DataMem::SetByteText(e + i, text.substr(4 * static_cast<std::size_t>(i) + 2, 2));
      }
      dataFound = true;
      dataHigh = std::max(dataHigh, e + w - 1);
    }
    if (ConfigTargetCbx->Checked() && a == CurDev.CfgAddr) {
      configFound = true;
      // A record without a word still counts as the configuration record, but
      // has no word to show.
      if (w > 0) {
        ConfigWord = static_cast<uint16_t>(StrToInt("$" + text.substr(0, 4)));
        ConfigMaskEdit->SetText(text);  // the mask keeps the first word's four digits
        ConfigToControls();
      }
    }
    if (IDCodeTargetCbx->Checked() && a >= CurDev.IDAddr && a <= CurDev.IDAddr + 4) {
      idFound = true;
      // One ID location per digit, in its low nibble: the last four count.
      // Tools that write a record per word or two cut the ID into pieces.
      unsigned id = a == idNext && a <= CurDev.IDAddr + 3 ? IDCode : 0;
      for (int i = 0; i < w; ++i) id = (id * 16 + static_cast<unsigned>(DigitValue(text[4 * i + 3]))) & 0xFFFF;
      IDCode = static_cast<uint16_t>(id);
      IDCodeMaskEdit->SetText(IntToHex(IDCode, 4));
      idNext = a + w;
    }
  };

  std::string line;
  while (file.ReadLine(line)) {
    const auto step = records.Next(line);
    if (step == HexRecords::HexRecordReader::Step::End) break;
    if (step == HexRecords::HexRecordReader::Step::Skip) continue;
    // A record that runs on into the ID locations, the configuration word or
    // the EEPROM (tools join whatever lies next to each other, such as a
    // program's last word and the ID) is cut there, each piece to its area.
    int a = records.Addr;
    const int end = a + records.Count;
    int cuts[] = {CurDev.IDAddr, CurDev.CfgAddr, kEepromBase, end};
    std::sort(std::begin(cuts), std::end(cuts));
    for (int cut : cuts) {
      if (cut <= a || cut > end) continue;
      take(a, cut - a,
           records.Data.substr(4 * static_cast<std::size_t>(a - records.Addr), 4 * static_cast<std::size_t>(cut - a)));
      a = cut;
    }
    if (records.Count == 0) take(a, 0, std::string());
  }
  file.Close();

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

void TMainForm::FileOpenMenuItemClick(TObject*) {
  if (OperationRunning()) return;  // the running operation owns the images
  if (NoTargetSelected()) return;
  OpenDialog1->SetFilterIndex(1);
  if (OpenDialog1->Execute()) LoadPicFile(true);
}

void TMainForm::ReLoadMenuItemClick(TObject*) {
  if (OperationRunning()) return;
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

  NewFile file(fileName);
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
  file.Write(text);
  file.Commit();
}

}  // namespace toviku
