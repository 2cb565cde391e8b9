// toviku: streaming write and verify.
#include "main/toviku.h"

namespace toviku {

using namespace platform;

// Not built yet.
bool TMainForm::PicWriteProgMem() { return false; }
bool TMainForm::PicWriteDataMem() { return false; }
bool TMainForm::PicVerifyProgMem() { return false; }
bool TMainForm::PicVerifyDataMem() { return false; }
bool TMainForm::WorkLoop(bool, bool) { return false; }
bool TMainForm::WorkLoop_Pkg8(bool) { return false; }

}  // namespace toviku
