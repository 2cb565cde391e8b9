// Fuzz target for the HEX line parser. The line lives in a heap block of
// exactly its own size, so a read past its end is an overflow that the
// address sanitizer reports (a std::string's buffer has slack behind it).
// The parser's verdict must match a second, plain reading of the record
// format, and every record it accepts must rebuild from its outputs to the
// same characters: digit case may differ only in the fields the parser turns
// into numbers, never in the data it hands on as text. The parser gives a
// reason exactly for the lines it refuses. The record reader, fresh, must
// take the line as the parser decodes it without what editors add around it.
// Lengths and columns count characters (platform/Utf8.h): the mark, which is
// not examined, may be one of several bytes, and a length fault counts the
// line's characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/HexRecords.h"
#include "platform/Utf8.h"

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Hex2(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF]};
}

// The record format read plainly: after the mark (one character), pairs of
// hex digits whose first byte is the count n, 2n + 11 characters in all, n
// even (no half words), and all bytes together, checksum included, summing to
// 0 mod 256. `body` is the line after the mark.
bool WellFormed(std::string_view body, std::vector<unsigned>& bytes) {
  if (body.size() < 10 || body.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < body.size(); i += 2) {
    const int hi = Digit(body[i]), lo = Digit(body[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<unsigned>(hi * 16 + lo));
  }
  const unsigned n = bytes[0];
  if (body.size() != 2 * n + 10 || n % 2 != 0) return false;
  unsigned sum = 0;
  for (unsigned b : bytes) sum += b;
  return sum % 256 == 0;
}

// The reader counts a fault's column on the line as it stands: the blanks
// before the record (one column each) come before the record's own column.
std::string ShiftColumn(std::string fault, std::size_t lead) {
  const std::size_t at = fault.find("column ");
  if (at == std::string::npos) return fault;
  const std::size_t digits = at + 7;
  std::size_t end = digits;
  while (end < fault.size() && fault[end] >= '0' && fault[end] <= '9') ++end;
  const unsigned long column = std::stoul(fault.substr(digits, end - digits));
  return fault.replace(digits, end - digits, std::to_string(column + lead));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size]);
  if (size) std::memcpy(exact.get(), data, size);
  const std::string_view line(exact.get(), size);

  uint16_t addr = 0xBEEF, count = 0xBEEF, type = 0xBEEF;
  std::string text = "untouched";
  const bool ok = HexRecords::ParseHexRecordView(line, addr, count, text, type);

  // The std::string entry point gives the same answer.
  uint16_t addr2 = 0xBEEF, count2 = 0xBEEF, type2 = 0xBEEF;
  std::string text2 = "untouched";
  if (HexRecords::ParseHexRecord(std::string(line), addr2, count2, text2, type2) != ok) std::abort();
  if (addr2 != addr || count2 != count || type2 != type || text2 != text) std::abort();

  const std::size_t mark = platform::CharBytes(line, 0);
  std::vector<unsigned> bytes;
  if (WellFormed(line.substr(mark), bytes) != ok) std::abort();

  // The refusal's reason exists exactly when the parser refuses; a length
  // fault gives the line's length in characters.
  const std::string fault = HexRecords::HexRecordFault(line);
  if (fault.empty() != ok) std::abort();
  const std::string has = "the record has ";
  if (fault.compare(0, has.size(), has) == 0 &&
      std::stoul(fault.substr(has.size())) != static_cast<unsigned long>(platform::CharCount(line)))
    std::abort();

  // A fresh reader (base address 0) takes the line, without a byte-order
  // mark and the blanks around it, as the parser decodes what is left.
  std::string_view rest = line;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  const auto first = rest.find_first_not_of(" \t\r");
  rest = first == std::string_view::npos ? std::string_view()
                                         : rest.substr(first, rest.find_last_not_of(" \t\r") - first + 1);
  uint16_t raddr = 0, rcount = 0, rtype = 0;
  std::string rtext;
  const bool rok = HexRecords::ParseHexRecordView(rest, raddr, rcount, rtext, rtype);
  using Step = HexRecords::HexRecordReader::Step;
  HexRecords::HexRecordReader reader;
  const Step step = reader.Next(line);
  if (reader.LineNumber() != 1) std::abort();
  if (first == std::string_view::npos) {
    if (step != Step::Skip) std::abort();
  } else if (!rok) {
    if (step != Step::Bad || reader.Fault != ShiftColumn(HexRecords::HexRecordFault(rest), first)) std::abort();
  } else if (rtype == 1) {
    if (step != Step::End) std::abort();
  } else if (rtype == 2 || rtype == 4) {
    if (step != (rcount == 1 ? Step::Skip : Step::Bad)) std::abort();
  } else if (rtype == 3 || rtype == 5) {
    if (step != Step::Skip) std::abort();
  } else if (step != Step::Data || reader.Addr != raddr || reader.Count != rcount || reader.Data != rtext ||
             reader.RecType != rtype) {
    std::abort();
  }
  if (!ok) {
    if (addr != 0xBEEF || count != 0xBEEF || type != 0xBEEF || text != "untouched") std::abort();
    return 0;
  }

  // Rebuild from the outputs. The mark is not examined and the low bit of an
  // odd byte address is dropped, so those two come from the line itself.
  const unsigned byteAddr = bytes[1] * 256 + bytes[2];
  if (addr != byteAddr / 2) std::abort();
  if (text.size() != 4u * count) std::abort();
  const unsigned n = 2u * count;
  const unsigned b = 2u * addr + (byteAddr & 1u);
  std::string fields = Hex2(n) + Hex2(b >> 8) + Hex2(b) + Hex2(type);
  std::string dataField;
  unsigned sum = n + (b >> 8) + (b & 0xFF) + type;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view word(text.data() + 4 * k, 4);  // HHLL
    for (char c : word)
      if (Digit(c) < 0) std::abort();
    dataField.append(word.substr(2, 2));
    dataField.append(word.substr(0, 2));
    sum += static_cast<unsigned>(Digit(word[0]) * 16 + Digit(word[1]) + Digit(word[2]) * 16 + Digit(word[3]));
  }
  const std::string check = Hex2((256 - sum % 256) % 256);

  if (line.size() != mark + fields.size() + dataField.size() + 2) std::abort();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (Upper(line[mark + i]) != fields[i]) std::abort();
  if (line.substr(mark + 8, dataField.size()) != dataField) std::abort();  // exactly as spelled
  for (std::size_t i = 0; i < 2; ++i)
    if (Upper(line[line.size() - 2 + i]) != check[i]) std::abort();
  return 0;
}
