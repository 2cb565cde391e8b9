// toviku: chip operations on memory areas.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
bool TMainForm::PicPowerOn() { return false; }
bool TMainForm::PicPowerOff() { return false; }
bool TMainForm::PicReadProgMem() { return false; }
bool TMainForm::PicReadDataMem() { return false; }
bool TMainForm::PicBlancProgMem() { return false; }
bool TMainForm::PicBlancDataMem() { return false; }
bool TMainForm::PicReadIDCode() { return false; }
bool TMainForm::PicReadConfig() { return false; }
bool TMainForm::PicBlancIDCode() { return false; }
bool TMainForm::PicBlancConfig() { return false; }
bool TMainForm::PicVerifyIDCode() { return false; }
bool TMainForm::PicVerifyConfig() { return false; }
bool TMainForm::PicWriteIDCode() { return false; }
bool TMainForm::PicGoStartAddress(uint16_t&, uint16_t&) { return false; }
bool TMainForm::PicGoDataStartAddress(uint16_t&, uint16_t&) { return false; }
bool TMainForm::PicWriteConfig(int) { return false; }
bool TMainForm::PicReadOscal(uint16_t&) { return false; }
bool TMainForm::PicWriteOscal(uint16_t) { return false; }
bool TMainForm::ReadPicConfig(uint16_t&) { return false; }
bool TMainForm::WritePicConfig(uint16_t, bool) { return false; }

}  // namespace toviku
