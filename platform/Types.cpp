/*
 * Small helpers shared by the platform: names for modal results and message types, a virtual key
 * code for a typed character, parsers for the Boolean, integer and alignment values of
 * definitions, and the message boxes. MessageDlg fills a MessageBoxRequest, lets the widgetset
 * show it and accepts only an answer that belongs to one of the buttons offered; ShowMessage is
 * its plain form.
 */
#include "platform/Types.h"

#include <cctype>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Parse.h"
#include "platform/Widgetset.h"

namespace platform {

const char* ModalResultName(TModalResult r) {
  switch (r) {
    case mrNone:
      return "none";
    case mrOk:
      return "OK";
    case mrCancel:
      return "Cancel";
    case mrAbort:
      return "Abort";
    case mrRetry:
      return "Retry";
    case mrIgnore:
      return "Ignore";
    case mrYes:
      return "Yes";
    case mrNo:
      return "No";
    default:
      return "unknown";
  }
}

uint16_t KeyCodeOfChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Letters map to their upper-case code, so 'a' and 'A' both give 'A'.
  if (std::isalpha(u)) return static_cast<uint16_t>(std::toupper(u));
  if (std::isdigit(u) || u == ' ') return u;
  // The key that types it on a US keyboard (shifted digits, then OEM keys).
  static const char shiftedDigits[] = ")!@#$%^&*(";
  // The index in shiftedDigits is the digit key, e.g. '@' at index 2 gives '2'.
  for (int d = 0; d < 10; ++d)
    if (c == shiftedDigits[d]) return static_cast<uint16_t>('0' + d);
  // Each case pairs an unshifted character with its shifted one under one key code.
  switch (c) {
    case ';':
    case ':':
      return 186;
    case '=':
    case '+':
      return 187;
    case ',':
    case '<':
      return 188;
    case '-':
    case '_':
      return 189;
    case '.':
    case '>':
      return 190;
    case '/':
    case '?':
      return 191;
    case '`':
    case '~':
      return 192;
    case '[':
    case '{':
      return 219;
    case '\\':
    case '|':
      return 220;
    case ']':
    case '}':
      return 221;
    case '\'':
    case '"':
      return 222;
    default:
      // Any other character returns its own byte value.
      return u;
  }
}

bool ParseBool(const std::string& v) {
  if (v == "1" || v == "True" || v == "true") return true;
  if (v == "0" || v == "False" || v == "false") return false;
  throw std::invalid_argument("\"" + v + "\" is not a Boolean");
}

int ParseInt(const std::string& v) {
  size_t used = 0;
  int n = 0;
  try {
    // std::stoi throws both when there are no digits and when the value is out of range; either
    // way used becomes 0.
    n = std::stoi(v, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  // "12px" reads 2 of 4 characters and is refused, as is "".
  if (used == 0 || used != v.size()) throw std::invalid_argument("\"" + v + "\" is not an integer");
  return n;
}

TAlign ParseAlign(const std::string& v) {
  static const std::pair<const char*, TAlign> names[] = {
      {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
      {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};
  // An exact, case-sensitive name match; "AlTop" throws.
  return ParseEnum(v, names, "alignment");
}

// ---- message boxes ---------------------------------------------------------

TModalResult ResultOfButton(TMsgDlgButtons button) {
  // Takes one button flag; a combination of several gives mrNone.
  switch (button) {
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    default:
      return mrNone;
  }
}

const char* CaptionOfType(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirmation";
    case TMsgDlgType::mtCustom:
      // A custom box has no caption of its own; MessageDlg then uses the application title.
      break;
  }
  return "";
}

const char* TypeName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "warning";
    case TMsgDlgType::mtError:
      return "error";
    case TMsgDlgType::mtInformation:
      return "information";
    case TMsgDlgType::mtConfirmation:
      return "confirmation";
    case TMsgDlgType::mtCustom:
      return "plain";
  }
  return "?";
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  Widgetset* ws = Application().GetWidgetset();
  if (!ws) throw std::logic_error("no widgetset to show \"" + text + "\"");
  MessageBoxRequest box;
  box.text = text;
  box.type = type;
  // With no buttons given, the box offers OK alone.
  box.buttons = buttons == 0 ? mbOK : buttons;
  box.caption = type == TMsgDlgType::mtCustom ? Application().Title() : CaptionOfType(type);
  const TModalResult r = ws->ShowMessageBox(box);
  // An answer the box did not offer counts as closed without a button.
  for (TMsgDlgButtons b = mbOK; b <= mbIgnore; b <<= 1)
    if ((box.buttons & b) && ResultOfButton(b) == r) return r;
  // Example: buttons mbYes|mbNo and an answer of mrOk match no offered button, so the result is
  // mrNone.
  return mrNone;
}

// A custom box carries the application title as caption, and its answer is discarded.
void ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::mtCustom, mbOK); }

}  // namespace platform
