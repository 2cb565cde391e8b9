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

// A code point that an editor shows as no glyph of its own: the C1 controls,
// the format characters (soft hyphen, zero widths, direction marks and
// overrides, the byte-order mark, tags) and the line and paragraph
// separators. Quoted, a message would show nothing there, or turn the text
// round behind it.
bool Invisible(char32_t u) {
  static const struct {
    char32_t first, last;
  } kRanges[] = {
      {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
      {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
      {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const auto& r : kRanges)
    if (u >= r.first && u <= r.last) return true;
  return false;
}

// The character that starts at byte `pos` of `s` as a message names it: a
// printable one in quotes, as an editor shows it; an invisible one by its
// code point ("the character U+200B"); an ASCII control and a byte that is
// no UTF-8 by the byte ("the byte C3h").
std::string Shown(std::string_view s, std::size_t pos) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::size_t len = platform::CharBytes(s, pos);
  const auto b = static_cast<unsigned char>(s[pos]);
  if (len == 1) {
    if (b >= 0x20 && b < 0x7F) return std::string("\"") + s[pos] + "\"";
    return std::string("the byte ") + kDigits[b >> 4] + kDigits[b & 0xF] + "h";
  }
  // A well-formed sequence: the lead byte's payload, then six bits a byte.
  char32_t u = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) u = u << 6 | (static_cast<unsigned char>(s[pos + k]) & 0x3F);
  if (!Invisible(u)) return "\"" + std::string(s.substr(pos, len)) + "\"";
  std::string code;
  for (char32_t v = u; v != 0 || code.size() < 4; v >>= 4) code.insert(code.begin(), kDigits[v & 0xF]);
  return "the character U+" + code;
}

// Field positions in the record's body, the characters after the mark,
// counted from 0: count 0-1, address 2-5, type 6-7, data from 8, checksum in
// the last two. Every character of a field is an ASCII digit, so up to the
// first fault a byte of the body is a character.
constexpr std::size_t kCountPos = 0;
constexpr std::size_t kAddrPos = 2;
constexpr std::size_t kTypePos = 6;
constexpr std::size_t kDataPos = 8;
constexpr std::size_t kFrame = 11;  // every character but the data digits, the mark included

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
  // The mark is one character, whatever its bytes, and is not examined.
  const std::size_t mark = platform::CharBytes(Line, 0);
  const std::string_view body = Line.substr(mark);
  offset += mark;
  auto refuse = [fault](std::string why) {
    if (fault) *fault = std::move(why);
    return false;
  };
  auto notHex = [&](const char* field, std::size_t pos, std::size_t len) {
    for (std::size_t i = pos; i < pos + len; ++i)
      if (HexDigit(body[i]) < 0)
        return refuse(std::string(field) + " is not hexadecimal: column " + std::to_string(Column(whole, offset + i)) +
                      " holds " + Shown(body, i));
    return refuse(std::string(field) + " is not hexadecimal");
  };
  // Lengths count characters, as the columns do: a character of several bytes
  // has the length of one, and is then refused as no digit where it stands.
  // The byte length is never less than that, so the fields below lie inside
  // the body.
  const std::size_t chars = static_cast<std::size_t>(platform::CharCount(Line));
  if (chars < 3) return refuse("the line is too short for a record");
  const int n = ByteAt(body, kCountPos);
  if (n < 0) return notHex("the byte count", kCountPos, 2);
  const std::size_t bytes = static_cast<std::size_t>(n);
  if (chars != 2 * bytes + kFrame)  // trailing blanks included
    return refuse("the record has " + std::to_string(chars) + " characters, but a record of " + std::to_string(bytes) +
                  " bytes has " + std::to_string(2 * bytes + kFrame));
  if (bytes % 2 != 0) return refuse("the byte count " + std::to_string(bytes) + " is odd: half a word");

  const int addrHi = ByteAt(body, kAddrPos);
  const int addrLo = ByteAt(body, kAddrPos + 2);
  if (addrHi < 0 || addrLo < 0) return notHex("the address", kAddrPos, 4);
  const int type = ByteAt(body, kTypePos);
  if (type < 0) return notHex("the record type", kTypePos, 2);
  unsigned sum = static_cast<unsigned>(n + addrHi + addrLo + type);

  // Each word comes low byte first; the text turns it round to HHLL.
  std::string data;
  data.reserve(2 * bytes);
  for (std::size_t low = kDataPos; low < kDataPos + 2 * bytes; low += 4) {
    const int lo = ByteAt(body, low);
    const int hi = ByteAt(body, low + 2);
    if (lo < 0 || hi < 0) return notHex("the data", low, 4);
    sum += static_cast<unsigned>(lo + hi);
    data.append(body.substr(low + 2, 2));
    data.append(body.substr(low, 2));
  }

  const std::size_t checkPos = kDataPos + 2 * bytes;
  const int check = ByteAt(body, checkPos);
  if (check < 0) return notHex("the checksum", checkPos, 2);
  const unsigned needed = (256 - sum % 256) % 256;
  if (static_cast<unsigned>(check) != needed) {
    static const char kDigits[] = "0123456789ABCDEF";
    return refuse("the checksum is " + std::string(body.substr(checkPos, 2)) + ", but the record needs " +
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
