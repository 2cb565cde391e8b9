/*
 * Builds the constant table of device profiles and looks a profile up by name. Row takes the
 * thirteen option booleans as one OR of flag bits and spreads them into their DevSpecs fields, so
 * each table entry reads as a single line of columns. FindDevice copies the first row whose name
 * matches exactly. Unnamed rows sit among the named ones; only an empty name reaches them, and it
 * always gets row 14, the first of them.
 */
#include "device/PicDevices.h"

namespace PicDevices {

namespace {

// The thirteen option flags of a row, named by their field without the "Has".
enum : uint16_t {
  // The bits only need to be distinct: Row picks each one out by name, so renumbering them changes
  // no row. Bits 0 to 12 fit the uint16_t.
  Eeprom = 1 << 0,
  MultiCP = 1 << 1,
  Wdt = 1 << 2,
  Pwrt = 1 << 3,
  PwrtHigh = 1 << 4,
  Bor = 1 << 5,
  Mclr = 1 << 6,
  Lvp = 1 << 7,
  Debug = 1 << 8,
  Wrt = 1 << 9,
  Cpd = 1 << 10,
  Parity = 1 << 11,
  Oscal = 1 << 12,
};

// Each row's columns go to this function, so the table can be built as constants. Worked example:
// Wdt | Mclr | Oscal is 04h | 40h | 1000h = 1044h, which sets HasWdt, HasMclr and HasOscal and
// leaves the other ten booleans false.
constexpr DevSpecs Row(std::string_view name, uint8_t socket, uint16_t pmLast, uint16_t dmLast, unsigned opts,
                       uint16_t cpMask, uint16_t cpNone, uint16_t cpUpper34, uint16_t cpUpper12, uint16_t cpAll,
                       uint16_t idAddr, uint16_t cfgAddr, uint8_t inUse, uint8_t algo, uint8_t flags, uint8_t core) {
  // True when the row's option set holds this one flag bit.
  auto has = [opts](unsigned bit) { return (opts & bit) != 0; };
  // The aggregate is filled by position, so the has() calls must follow the field order of
  // DevSpecs exactly. An argument out of place would compile and quietly land in a neighbouring
  // field of the same type.
  return DevSpecs{name,      socket,        pmLast,     dmLast,    has(Eeprom), has(MultiCP), has(Wdt),
                  has(Pwrt), has(PwrtHigh), has(Bor),   has(Mclr), has(Lvp),    has(Debug),   has(Wrt),
                  has(Cpd),  has(Parity),   has(Oscal), cpMask,    cpNone,      cpUpper34,    cpUpper12,
                  cpAll,     idAddr,        cfgAddr,    inUse,     algo,        flags,        core};
}

}  // namespace

// Rows in the order of the device list (unnamed rows are skipped there and only an
// empty name finds them). Columns, as in DevSpecs:
//   Name, Socket (ZIF code for 26h), PMLast, DMLast, option flags,
//   CPMask, CPNone, CPUpper34, CPUpper12, CPAll (generic protection words; all 0 for
//   parts with a configuration rule of their own), IDAddr, CfgAddr,
//   InUse, Algo (4 12-bit core, 3 14-bit flash/EEPROM, 2 14-bit EPROM),
//   Flags (mode byte for 24h; bit 1 picks program command 10h over 08h), Core (0 12-bit, 1 14-bit).
const std::array<DevSpecs, DevCount> DevTable = {{
    /* 0 */ Row("12c508/518", 0, 0x01FF, 0x0000, Wdt | Mclr | Oscal, 0x0008, 0x0FE8, 0x0000, 0x0000, 0x0000, 0x0200,
                0x0FFF, 1, 4, 0x60, 0),
    /* 1 */
    Row("12c509/519", 0, 0x03FF, 0x0000, Wdt | Mclr | Oscal, 0x0008, 0x0FE8, 0x0000, 0x0000, 0x0000, 0x0400, 0x0FFF, 1,
        4, 0x60, 0),
    /* 2 */
    Row("12f629/675", 0, 0x03FF, 0x007F, Eeprom | Wdt | Pwrt | Bor | Mclr | Cpd | Oscal, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x2000, 0x2007, 1, 3, 0x0A, 1),
    /* 3 */
    Row("12ce673", 0, 0x03FF, 0x0000, MultiCP | Wdt | Pwrt | Mclr | Oscal, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x2000, 0x2007, 1, 2, 0x08, 1),
    /* 4 */
    Row("12ce674", 0, 0x07FF, 0x0000, MultiCP | Wdt | Pwrt | Mclr | Oscal, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
        0x2000, 0x2007, 1, 2, 0x08, 1),
    /* 5 */
    Row("16c554", 1, 0x01FF, 0x0000, Wdt | Pwrt, 0x3F30, 0x3FB0, 0x0000, 0x0000, 0x0080, 0x2000, 0x2007, 1, 2, 0x20, 1),
    /* 6 */
    Row("16c558", 1, 0x07FF, 0x0000, MultiCP | Wdt | Pwrt, 0x3F30, 0x3FB0, 0x15D0, 0x2AE0, 0x0080, 0x2000, 0x2007, 1, 2,
        0x20, 1),
    /* 7 */
    Row("16c61/71", 1, 0x03FF, 0x0000, Wdt | Pwrt | PwrtHigh, 0x0010, 0x3FF0, 0x0000, 0x0000, 0x3FE0, 0x2000, 0x2007, 1,
        2, 0x20, 1),
    /* 8 */
    Row("16c62", 2, 0x07FF, 0x0000, Wdt | Pwrt | PwrtHigh, 0x0030, 0x3FB0, 0x3F90, 0x3FA0, 0x3F80, 0x2000, 0x2007, 1, 2,
        0x20, 1),
    /* 9 */
    Row("16c62A/62B/72/72A", 2, 0x07FF, 0x0000, Wdt | Pwrt | Bor, 0x3F30, 0x3FB0, 0x1590, 0x2AA0, 0x0080, 0x2000,
        0x2007, 1, 2, 0x20, 1),
    /*10 */
    Row("16c63/63A/73A/73B", 2, 0x0FFF, 0x0000, MultiCP | Wdt | Pwrt | Bor, 0x3F30, 0x3FB0, 0x1590, 0x2AA0, 0x0080,
        0x2000, 0x2007, 1, 2, 0x20, 1),
    /*11 */
    Row("16c64", 2, 0x07FF, 0x0000, MultiCP | Wdt | Pwrt | PwrtHigh, 0x0030, 0x3FB0, 0x3F90, 0x3FA0, 0x3F80, 0x2000,
        0x2007, 1, 2, 0x20, 1),
    /*12 */
    Row("16c65/74", 2, 0x0FFF, 0x0000, MultiCP | Wdt | Pwrt | PwrtHigh, 0x0030, 0x3FB0, 0x3F90, 0x3FA0, 0x3F80, 0x2000,
        0x2007, 1, 2, 0x20, 1),
    /*13 */
    Row("16c65A/65B/74A/74B", 2, 0x0FFF, 0x0000, MultiCP | Wdt | Pwrt | Bor, 0x3F30, 0x3FB0, 0x1590, 0x2AA0, 0x0080,
        0x2000, 0x2007, 1, 2, 0x20, 1),
    /*14 */
    Row("", 1, 0x03FF, 0x0000, Wdt | Pwrt | PwrtHigh, 0x0010, 0x3FF0, 0x0000, 0x0000, 0x3FE0, 0x0000, 0x2007, 1, 2,
        0x20, 1),
    /*15 */
    Row("16c73", 2, 0x0FFF, 0x0000, MultiCP | Wdt | Pwrt | PwrtHigh, 0x0030, 0x3FB0, 0x3F90, 0x3FA0, 0x3F80, 0x2000,
        0x2007, 1, 2, 0x20, 1),
    /*16 */
    Row("16f83", 1, 0x01FF, 0x003F, Eeprom | Wdt | Pwrt, 0x3FF0, 0x3FF0, 0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 3,
        0x22, 1),
    /*17 */
    Row("16c84", 1, 0x03FF, 0x003F, Eeprom | Wdt | Pwrt | PwrtHigh, 0x0010, 0x3FF0, 0x0000, 0x0000, 0x0060, 0x2000,
        0x2007, 1, 3, 0x22, 1),
    /*18 */
    Row("16f84", 1, 0x03FF, 0x003F, Eeprom | Wdt | Pwrt, 0x3FF0, 0x3FF0, 0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 3,
        0x22, 1),
    /*19 */
    Row("16c710", 1, 0x01FF, 0x0000, Wdt | Pwrt | Bor, 0x3FB0, 0x3FB0, 0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 2,
        0x20, 1),
    /*20 */
    Row("16c711", 1, 0x03FF, 0x0000, Wdt | Pwrt | Bor, 0x3FB0, 0x3FB0, 0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 2,
        0x20, 1),
    /*21 */
    Row("16f628", 1, 0x07FF, 0x007F, Eeprom | MultiCP | Wdt | Pwrt | Bor | Mclr | Lvp | Cpd, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x2000, 0x2007, 1, 3, 0x22, 1),
    /*22 */
    Row("16f628a", 1, 0x07FF, 0x007F, Eeprom | Wdt | Pwrt | Bor | Mclr | Lvp | Cpd, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x2000, 0x2007, 1, 3, 0x0A, 1),
    /*23 */
    Row("16f630/676", 0, 0x03FF, 0x007F, Eeprom | Wdt | Pwrt | Bor | Mclr | Cpd | Oscal, 0x0000, 0x0000, 0x0000, 0x0000,
        0x0000, 0x2000, 0x2007, 1, 3, 0x0A, 1),
    /*24 */
    Row("16f873/874", 2, 0x0FFF, 0x007F, Eeprom | MultiCP | Wdt | Pwrt | Bor | Lvp | Debug | Wrt | Cpd, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 3, 0x22, 1),
    /*25 */
    Row("16f876/877", 2, 0x1FFF, 0x00FF, Eeprom | MultiCP | Wdt | Pwrt | Bor | Lvp | Debug | Wrt | Cpd, 0x0000, 0x0000,
        0x0000, 0x0000, 0x0000, 0x2000, 0x2007, 1, 3, 0x22, 1),
    /*26 */
    Row("16f873a/874a", 2, 0x0FFF, 0x007F, Eeprom | Wdt | Pwrt | Bor | Lvp | Debug | Wrt | Cpd, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x2000, 0x2007, 1, 3, 0x32, 1),
    /*27 */
    Row("16f876a/877a", 2, 0x1FFF, 0x00FF, Eeprom | Wdt | Pwrt | Bor | Lvp | Debug | Wrt | Cpd, 0x0000, 0x0000, 0x0000,
        0x0000, 0x0000, 0x2000, 0x2007, 1, 3, 0x32, 1),
    /*28 */ Row("", 0, 0x07FF, 0x0000, Wdt, 0x0008, 0x0FF8, 0x0000, 0x0000, 0x0000, 0x0800, 0x0FFF, 0, 1, 0x00, 0),
    /*29 */ Row("", 0, 0x07FF, 0x0000, Wdt, 0x0008, 0x0FF8, 0x0000, 0x0000, 0x0000, 0x0800, 0x0FFF, 0, 1, 0x00, 0),
    /*30 */ Row("", 0, 0x0000, 0x0000, Wdt, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0, 0, 0x00, 0),
}};

// A linear search over all 31 rows in table order; the first match wins. When nothing matches,
// `dev` keeps whatever the caller put there, so the caller must set a default beforehand.
void FindDevice(std::string_view name, DevSpecs& dev) {
  for (const DevSpecs& row : DevTable) {
    // The string_view comparison is exact and case sensitive: "16f84" finds row 18, while "16F84"
    // or "16f84 " finds nothing.
    if (row.Name == name) {
      // The whole profile is copied. Name still views the literal the table was built from, so it
      // stays valid after the copy.
      dev = row;
      return;
    }
  }
}

}  // namespace PicDevices
