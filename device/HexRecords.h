// HexRecords: single Intel HEX records as the program reads and writes them.
// Records carry byte addresses; the images and the device profiles use word
// addresses (a PIC program word is 12 or 14 bits, stored in two bytes, low
// byte first). Data EEPROM byte e lives in the word at 2100h + e.
//
// The parser (HexParse.cpp) needs nothing but the standard library; the
// builders (HexRecords.cpp) read the memory image grids of ProgMem and DataMem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace HexRecords {

// The end-of-file record, the last line of every HEX file the program saves.
inline constexpr char HexEofRecord[] = ":00000001FF";
// Start of a one-word record: count 02, then (after the inserted address) type 00.
inline constexpr char HexWordHeader[] = ":0200";
// Start of the ID-locations record: count 08, then (after the address) type 00.
inline constexpr char HexIDHeader[] = ":0800";

// Checks and decodes one line (without its line end). True only for a record
// of exactly 2n + 11 characters whose fields are hexadecimal (either case),
// whose byte count n is even and whose checksum is right; the first character
// is not examined. Characters are counted as the fault columns count them: a
// character of several UTF-8 bytes counts one. Then Addr = byte address div 2 [word], Count = n div 2
// [words], RecType = the type as it stands, and Data = four characters per
// word in record order, high byte's digits first (HHLL, like an image cell),
// spelled as the line spells them. On False the outputs are left untouched.
// A record with an odd byte count is refused: its unpaired byte is half a
// word that could only be dropped or made up.
bool ParseHexRecord(const std::string& Line, uint16_t& Addr, uint16_t& Count, std::string& Data, uint16_t& RecType);
// The same over any run of characters; reads nothing outside `Line`.
bool ParseHexRecordView(std::string_view Line, uint16_t& Addr, uint16_t& Count, std::string& Data, uint16_t& RecType);

// Why ParseHexRecord refuses `Line`, in plain words ("the checksum is 3F,
// but the record needs 40"); empty when it accepts the line. A column counts
// characters from 1, a character of several UTF-8 bytes as one, and a column
// that is no digit names what it holds: a printable character in quotes
// (`"G"`, `"ö"`), one that shows no glyph by its code point ("the character
// U+200B"), a control or a byte that is no UTF-8 by the byte ("the byte C3h").
std::string HexRecordFault(std::string_view Line);

// Record types. Only 00 carries data for the images and 01 ends the file. An
// extended address record, 02 (segment: base = value x 10h) or 04 (linear:
// base = value x 10000h), sets the base byte address of the records after
// it; 03 and 05 carry a start address, which a PIC has no use for.
inline constexpr uint16_t HexDataType = 0x00;
inline constexpr uint16_t HexEofType = 0x01;
inline constexpr uint16_t HexSegmentType = 0x02;
inline constexpr uint16_t HexStartSegmentType = 0x03;
inline constexpr uint16_t HexLinearType = 0x04;
inline constexpr uint16_t HexStartLinearType = 0x05;

// The base byte address that a parsed extended address record sets: its one
// word (two data bytes, the address value's high byte first on the line)
// times 10h for type 02, times 10000h for type 04. False for a record of any
// other type and for one whose byte count is not 2; Base is then untouched.
bool ExtendedAddressBase(uint16_t RecType, uint16_t Count, const std::string& Data, uint32_t& Base);

// The word address of a parsed record (Addr, a word address within its
// 64 KB) under the base byte address that the last extended address record
// set. False when the record's first byte lies above FFFFh: that is outside
// the program, EEPROM, ID and configuration words of every part, which all
// sit below word 8000h.
bool FullWordAddress(uint32_t Base, uint16_t Addr, uint16_t& WordAddr);

// Reads a file's lines in order, the way the program loads them. A line is
// taken without blanks, tabs and CRs around it, and the first line without a
// UTF-8 byte-order mark; what is left of a line may be nothing (Skip), an end
// record (End), or must be a well-formed record: anything else is Bad, with
// the reason in Fault. Extended address records set the base of the records
// after them (one without its two bytes is Bad, since it says nowhere where
// they go); start address records and records whose first byte lies above
// FFFFh are passed over. Every other record, whatever its type, is data at
// its word address.
class HexRecordReader {
 public:
  enum class Step { Data, Skip, End, Bad };
  // On Data, Addr (the full word address), Count, Data and RecType hold the
  // record; on Bad, Fault says what is wrong with the line. A column it names
  // counts on the line as given, blanks and tabs before the record included
  // (one column each), and after the first line's byte-order mark, which an
  // editor does not show.
  Step Next(std::string_view Line);
  // Lines given to Next so far: the number of the last one [from 1].
  int LineNumber() const noexcept { return line_; }

  uint16_t Addr = 0, Count = 0, RecType = 0;
  std::string Data, Fault;

 private:
  uint32_t base_ = 0;
  int line_ = 0;
};

// The two memory images, as an error names a cell of them: "Program memory
// address 0034h" (a program word, four digits) or "Data memory address 05h"
// (an EEPROM byte, two digits).
enum class ImageArea { Program, Data };

// The value of the text of image cell Addr, converted as the run time converts
// "$" followed by it: hexadecimal digits of either case and nothing else, at
// most 32 bits. The builders here and the block senders convert every cell
// through this, so a cell that is no number reads the same wherever it is met.
// Throws platform::EConvertError naming the cell and its text, e.g.
// `Program memory address 0034h: "G4" is not a hexadecimal number`.
uint32_t CellValue(ImageArea Area, int Addr, const std::string& Text);

// The data record of the program words Addr .. Addr + Count - 1 [word
// addresses; Count 1 to 8 from the callers], data digits copied from the cells
// of ProgMem::ProgMemForm->PMemViewSG as they are spelled.
// Throws std::out_of_range for a word outside the program image, and
// platform::EConvertError naming the cell for one that is not four
// hexadecimal digits (CellValue's text when it is no number at all).
std::string BuildProgMemHexRecord(int Addr, int Count);

// The data record of the EEPROM bytes Addr .. Addr + Count - 1 [EEPROM byte
// addresses 0 to 255; Count 1 to 8 from the callers], each stored as the low
// byte of a word from byte address 4200h + 2 * Addr on, its high byte 00; the
// digits come from the cells of DataMem::DataMemForm->DMemEditSG as spelled.
// Throws std::out_of_range for a byte outside the data image, and
// platform::EConvertError naming the cell for one that is not two
// hexadecimal digits (CellValue's text when it is no number at all).
std::string BuildDataMemHexRecord(int Addr, int Count);

// A data record of one word, low byte first, at byte address Addr.
std::string BuildWordHexRecord(uint16_t Addr, uint16_t Value);

// The ID-locations record at byte address Addr: four words, one per digit of
// IDText (most significant first), each word's low byte the digit's value.
// The digits are copied as spelled. Throws std::invalid_argument unless IDText
// has exactly four characters, platform::EConvertError for a non-hex digit.
std::string BuildIDCodeHexRecord(uint16_t Addr, const std::string& IDText);

}  // namespace HexRecords
