// The HEX record builders: the lines the program saves, read straight from
// the memory image grids. Computed fields are upper case; data digits are
// copied from the cells as they are spelled.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "device/HexRecords.h"
#include "images/DataMem.h"
#include "images/ProgMem.h"
#include "platform/Controls.h"
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"

namespace HexRecords {

namespace {

std::string Hex2(unsigned v) { return platform::IntToHex(v & 0xFF, 2); }

// The two's complement of the 8-bit sum: all bytes of a record add up to 0.
std::string Checksum(unsigned sum) { return Hex2((256 - sum % 256) % 256); }

const char* AreaName(ImageArea area) { return area == ImageArea::Program ? "Program memory" : "Data memory"; }
int AddressDigits(ImageArea area) { return area == ImageArea::Program ? 4 : 2; }

std::string CellName(ImageArea area, int a) {
  const int digits = AddressDigits(area);
  const std::string address =
      a < 0 ? "-" + platform::IntToHex(-static_cast<std::int64_t>(a), digits) : platform::IntToHex(a, digits);
  return std::string(AreaName(area)) + " address " + address + "h";
}

// The cell of image address a: column a mod 16 + 1, row a div 16 + 1. The
// grid itself reads a cell outside it as empty text, which would go into the
// record unnoticed, so an address outside the image is refused here.
const std::string& ImageCell(const platform::TStringGrid& grid, ImageArea area, int a) {
  const int col = a % 16 + 1;
  const int row = a / 16 + 1;
  if (a < 0 || col >= grid.ColCount() || row >= grid.RowCount())
    throw std::out_of_range(CellName(area, a) + " is outside the image");
  return grid.Cells(col, row);
}

// A cell of any other length than its digit count would give a record whose
// length disagrees with its count field: one the parser refuses on reload.
void CheckCellLength(const std::string& text, ImageArea area, int a) {
  const auto digits = static_cast<std::size_t>(AddressDigits(area));
  if (text.size() != digits)
    throw platform::EConvertError(CellName(area, a) + ": \"" + text + "\" is not " + (digits == 4 ? "four" : "two") +
                                  " hexadecimal digits");
}

}  // namespace

uint32_t CellValue(ImageArea Area, int Addr, const std::string& Text) {
  std::int32_t value = 0;
  if (!platform::TryStrToInt("$" + Text, value))
    throw platform::EConvertError(CellName(Area, Addr) + ": \"" + Text + "\" is not a hexadecimal number");
  return static_cast<uint32_t>(value);
}

std::string BuildProgMemHexRecord(int Addr, int Count) {
  const platform::TStringGrid& grid = *ProgMem::ProgMemForm->PMemViewSG;
  const unsigned bytes = static_cast<unsigned>(2 * Count) & 0xFF;
  const unsigned byteAddr = static_cast<unsigned>(2 * Addr);
  std::string record = ":" + Hex2(bytes) + Hex2(byteAddr >> 8) + Hex2(byteAddr) + "00";
  unsigned sum = bytes + ((byteAddr >> 8) & 0xFF) + (byteAddr & 0xFF);
  for (int i = 0; i < Count; ++i) {
    const std::string& cell = ImageCell(grid, ImageArea::Program, Addr + i);
    // No number at all is told first, in the words a write would use for the same cell.
    const uint32_t word = CellValue(ImageArea::Program, Addr + i, cell);
    CheckCellLength(cell, ImageArea::Program, Addr + i);
    sum += (word & 0xFF) + (word >> 8 & 0xFF);
    record += cell.substr(2, 2);  // HHLL: low byte goes first
    record += cell.substr(0, 2);
  }
  return record + Checksum(sum);
}

std::string BuildDataMemHexRecord(int Addr, int Count) {
  const platform::TStringGrid& grid = *DataMem::DataMemForm->DMemEditSG;
  const unsigned bytes = static_cast<unsigned>(2 * Count) & 0xFF;  // a whole word per byte
  const unsigned byteAddr = 0x4200u + static_cast<unsigned>(2 * Addr);
  std::string record = ":" + Hex2(bytes) + Hex2(byteAddr >> 8) + Hex2(byteAddr) + "00";
  unsigned sum = bytes + ((byteAddr >> 8) & 0xFF) + (byteAddr & 0xFF);
  for (int i = 0; i < Count; ++i) {
    const std::string& cell = ImageCell(grid, ImageArea::Data, Addr + i);
    const uint32_t value = CellValue(ImageArea::Data, Addr + i, cell);
    CheckCellLength(cell, ImageArea::Data, Addr + i);
    sum += value & 0xFF;
    record += cell;
    record += "00";
  }
  return record + Checksum(sum);
}

std::string BuildWordHexRecord(uint16_t Addr, uint16_t Value) {
  std::string record = HexWordHeader;
  record.insert(3, Hex2(Addr >> 8u) + Hex2(Addr));
  record += Hex2(Value) + Hex2(Value >> 8u);
  return record + Checksum(2u + (Addr >> 8u) + (Addr & 0xFFu) + (Value & 0xFFu) + (Value >> 8u));
}

std::string BuildIDCodeHexRecord(uint16_t Addr, const std::string& IDText) {
  if (IDText.size() != 4) throw std::invalid_argument("ID code \"" + IDText + "\" is not four hexadecimal digits");
  std::string record = HexIDHeader;
  record.insert(3, Hex2(Addr >> 8u) + Hex2(Addr));
  unsigned sum = 8u + (Addr >> 8u) + (Addr & 0xFFu);
  for (char digit : IDText) {
    const std::string d(1, digit);
    sum += static_cast<unsigned>(platform::StrToInt("$" + d));
    record += "0" + d + "00";
  }
  return record + Checksum(sum);
}

}  // namespace HexRecords
