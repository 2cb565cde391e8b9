// The Intel HEX line parser: outside input, so it reads only inside the line
// and turns every defect into False; it needs no windows and builds alone.
#include <cstddef>

#include "device/HexRecords.h"
#include "platform/Utf8.h"

namespace HexRecords {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte spelled by the two characters at pos (pos + 2 <= size is the
// caller's promise); -1 unless both are hexadecimal digits.
int ByteAt(std::string_view s, std::size_t pos) {
  const int hi = HexDigit(s[pos]);
  const int lo = HexDigit(s[pos + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// A character as a message shows it: quoted when printable, else its byte.
std::string Shown(char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F) return std::string("\"") + c + "\"";
  return std::string("the byte ") + kDigits[b >> 4] + kDigits[b & 0xF] + "h";
}

// Field positions, counted from 0: mark 0, count 1-2, address 3-6, type 7-8,
// data from 9, checksum in the last two characters.
constexpr std::size_t kCountPos = 1;
constexpr std::size_t kAddrPos = 3;
constexpr std::size_t kTypePos = 7;
constexpr std::size_t kDataPos = 9;
constexpr std::size_t kFrame = 11;  // every character but the data digits

// The column, counted from 1 as an editor shows it, of the character that
// holds byte `at` of `line`: every character counts one, a tab included, a
// well-formed UTF-8 sequence once and any other byte on its own.
std::size_t Column(std::string_view line, std::size_t at) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < line.size(); ++column) {
    const std::size_t next = i + platform::CharBytes(line, i);
    if (at < next) break;
    i = next;
  }
  return column;
}

// The parse, telling why a line is refused when `fault` is given. The record
// is `Line`, which starts `offset` bytes into `whole`, the line as it stands
// in the file: columns are counted on that.
bool Decode(std::string_view Line, uint16_t& Addr, uint16_t& Count, std::string& Data, uint16_t& RecType,
            std::string* fault, std::string_view whole, std::size_t offset) {
  auto refuse = [fault](std::string why) {
    if (fault) *fault = std::move(why);
    return false;
  };
  auto notHex = [&](const char* field, std::size_t pos, std::size_t len) {
    for (std::size_t i = pos; i < pos + len; ++i)
      if (HexDigit(Line[i]) < 0)
        return refuse(std::string(field) + " is not hexadecimal: column " + std::to_string(Column(whole, offset + i)) +
                      " holds " + Shown(Line[i]));
    return refuse(std::string(field) + " is not hexadecimal");
  };
  if (Line.size() < kCountPos + 2) return refuse("the line is too short for a record");
  const int n = ByteAt(Line, kCountPos);
  if (n < 0) return notHex("the byte count", kCountPos, 2);
  const std::size_t bytes = static_cast<std::size_t>(n);
  if (Line.size() != 2 * bytes + kFrame)  // trailing blanks included
    return refuse("the record has " + std::to_string(Line.size()) + " characters, but a record of " +
                  std::to_string(bytes) + " bytes has " + std::to_string(2 * bytes + kFrame));
  if (bytes % 2 != 0) return refuse("the byte count " + std::to_string(bytes) + " is odd: half a word");

  const int addrHi = ByteAt(Line, kAddrPos);
  const int addrLo = ByteAt(Line, kAddrPos + 2);
  if (addrHi < 0 || addrLo < 0) return notHex("the address", kAddrPos, 4);
  const int type = ByteAt(Line, kTypePos);
  if (type < 0) return notHex("the record type", kTypePos, 2);
  unsigned sum = static_cast<unsigned>(n + addrHi + addrLo + type);

  // Each word comes low byte first; the text turns it round to HHLL.
  std::string data;
  data.reserve(2 * bytes);
  for (std::size_t low = kDataPos; low < kDataPos + 2 * bytes; low += 4) {
    const int lo = ByteAt(Line, low);
    const int hi = ByteAt(Line, low + 2);
    if (lo < 0 || hi < 0) return notHex("the data", low, 4);
    sum += static_cast<unsigned>(lo + hi);
    data.append(Line.substr(low + 2, 2));
    data.append(Line.substr(low, 2));
  }

  const std::size_t checkPos = kDataPos + 2 * bytes;
  const int check = ByteAt(Line, checkPos);
  if (check < 0) return notHex("the checksum", checkPos, 2);
  const unsigned needed = (256 - sum % 256) % 256;
  if (static_cast<unsigned>(check) != needed) {
    static const char kDigits[] = "0123456789ABCDEF";
    return refuse("the checksum is " + std::string(Line.substr(checkPos, 2)) + ", but the record needs " +
                  kDigits[needed >> 4] + kDigits[needed & 0xF]);
  }

  Addr = static_cast<uint16_t>((addrHi * 256 + addrLo) / 2);
  Count = static_cast<uint16_t>(n / 2);
  Data = std::move(data);
  RecType = static_cast<uint16_t>(type);
  return true;
}

}  // namespace

bool ParseHexRecordView(std::string_view Line, uint16_t& Addr, uint16_t& Count, std::string& Data, uint16_t& RecType) {
  return Decode(Line, Addr, Count, Data, RecType, nullptr, Line, 0);
}

std::string HexRecordFault(std::string_view Line) {
  uint16_t addr = 0, count = 0, type = 0;
  std::string data, fault;
  return Decode(Line, addr, count, data, type, &fault, Line, 0) ? std::string() : fault;
}

bool ExtendedAddressBase(uint16_t RecType, uint16_t Count, const std::string& Data, uint32_t& Base) {
  if (RecType != HexSegmentType && RecType != HexLinearType) return false;
  if (Count != 1 || Data.size() != 4) return false;
  // The address value is big-endian on the line, while Data turns each word
  // round to HHLL: its last two digits are the line's first byte.
  const int first = ByteAt(Data, 2);
  const int second = ByteAt(Data, 0);
  if (first < 0 || second < 0) return false;
  const uint32_t value = static_cast<uint32_t>(first) << 8 | static_cast<uint32_t>(second);
  Base = RecType == HexSegmentType ? value << 4 : value << 16;
  return true;
}

bool FullWordAddress(uint32_t Base, uint16_t Addr, uint16_t& WordAddr) {
  // Base is a multiple of 10h, so adding twice the word address decides the
  // limit as the byte address would: an odd low bit cannot carry over FFFFh.
  const uint64_t first = static_cast<uint64_t>(Base) + 2u * static_cast<uint64_t>(Addr);
  if (first > 0xFFFF) return false;
  WordAddr = static_cast<uint16_t>(first / 2);
  return true;
}

bool ParseHexRecord(const std::string& Line, uint16_t& Addr, uint16_t& Count, std::string& Data, uint16_t& RecType) {
  return ParseHexRecordView(std::string_view(Line), Addr, Count, Data, RecType);
}

HexRecordReader::Step HexRecordReader::Next(std::string_view Line) {
  ++line_;
  // What editors add around a record carries no data: a byte-order mark,
  // blanks, tabs and a CR that a line end of another system left.
  // An editor shows no mark, so the columns of a fault count after it.
  if (line_ == 1 && Line.substr(0, 3) == "\xEF\xBB\xBF") Line.remove_prefix(3);
  const auto first = Line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return Step::Skip;
  const std::string_view record = Line.substr(first, Line.find_last_not_of(" \t\r") - first + 1);

  uint16_t addr = 0, count = 0, type = 0;
  if (!Decode(record, addr, count, Data, type, &Fault, Line, first)) return Step::Bad;
  if (type == HexEofType) return Step::End;
  if (type == HexSegmentType || type == HexLinearType) {
    if (ExtendedAddressBase(type, count, Data, base_)) return Step::Skip;
    Fault = "an extended address record needs exactly two data bytes";
    return Step::Bad;
  }
  if (type == HexStartSegmentType || type == HexStartLinearType) return Step::Skip;
  if (!FullWordAddress(base_, addr, Addr)) return Step::Skip;
  Count = count;
  RecType = type;
  return Step::Data;
}

}  // namespace HexRecords
