// PicDevices: the catalogue of supported parts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace PicDevices {

// One device profile; fields in catalogue order. Booleans are one byte, 0 or 1.
struct DevSpecs {
  std::string_view Name;  // at most 30 characters; empty rows are never listed
  uint8_t Socket;         // ZIF socket code for register 26h (ICSP sends 3 instead)
  uint16_t PMLast;        // last program word address; the calibration word when HasOscal
  uint16_t DMLast;        // last data EEPROM address, 0 without EEPROM
  bool HasEeprom, MultiLevelCP, HasWdt, HasPwrt, PwrtActiveHigh, HasBor, HasMclr, HasLvp, HasDebug, HasWrt, HasCpd,
      HasParity, HasOscal;
  uint16_t CPMask, CPNone, CPUpper34, CPUpper12, CPAll;  // generic protection rule
  uint16_t IDAddr;   // first of the four ID locations (HEX files, family 4 positioning)
  uint16_t CfgAddr;  // configuration word address in HEX files
  uint8_t InUse;     // stored marker; nothing reads it
  uint8_t Algo;      // 4 = 12-bit core, 3 = 14-bit flash/EEPROM, 2 = 14-bit EPROM
  uint8_t Flags;     // mode byte for register 24h at power-on
  uint8_t Core;      // 0 = 12-bit words, 1 = 14-bit words
};

inline constexpr std::size_t DevCount = 31;
extern const std::array<DevSpecs, DevCount> DevTable;

// Copies the first row whose Name equals `name` exactly into `dev`;
// `dev` is left untouched when no row matches.
void FindDevice(std::string_view name, DevSpecs& dev);

}  // namespace PicDevices
