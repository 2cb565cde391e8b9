/*
 * Converts text between the model's byte strings and Qt's UTF-16 QStrings, and maps caret
 * positions between the two. FromModel decodes well-formed UTF-8 and passes single high bytes
 * through Latin5. QtIndex and ModelIndex step by CharBytes, as FromModel does, so their positions
 * agree with its output. ASCII-only text takes a shortcut in each, since there a byte, a character
 * and a UTF-16 unit coincide.
 */
#include "platform/qt/QtText.h"

#include <algorithm>

namespace platform::qt {

namespace {

// ISO 8859-9 differs from Latin-1 in six places.
char16_t Latin5(unsigned char c) {
  switch (c) {
    case 0xD0:
      return u'\u011E';
    case 0xDD:
      return u'\u0130';
    case 0xDE:
      return u'\u015E';
    case 0xF0:
      return u'\u011F';
    case 0xFD:
      return u'\u0131';
    case 0xFE:
      return u'\u015F';
    default:
      return c;
  }
}

bool AsciiOnly(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The code point of a well-formed sequence of n bytes.
char32_t Decode(const std::string& s, size_t i, size_t n) {
  static constexpr unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // leadBits is indexed by sequence length and keeps the lead byte's payload bits; each
  // continuation byte then adds six more.
  char32_t cp = static_cast<unsigned char>(s[i]) & leadBits[n];
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

int Units(const std::string& s, size_t i) { return CharBytes(s, i) == 4 ? 2 : 1; }
}  // namespace

QString FromModel(const std::string& s) {
  if (AsciiOnly(s)) return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharBytes(s, i);
    // A lone high byte is no UTF-8 sequence, so it becomes one QChar through Latin5 rather than
    // U+FFFD.
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) {
      out.append(QChar(Latin5(static_cast<unsigned char>(s[i]))));
    } else {
      const char32_t cp = Decode(s, i, n);
      if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
      } else {
        out.append(QChar(static_cast<char16_t>(cp)));
      }
    }
    i += n;
  }
  return out;
}

std::string ToModel(const QString& s) { return s.toUtf8().toStdString(); }

int QtIndex(const std::string& s, int pos) {
  if (AsciiOnly(s)) return std::clamp(pos, 0, static_cast<int>(s.size()));
  int units = 0;
  // Each step adds one character's units: with a 4-byte first character, pos 2 gives 2 + 1 = 3.
  for (size_t i = 0; i < s.size() && pos > 0; i += CharBytes(s, i), --pos) units += Units(s, i);
  return units;
}

int ModelIndex(const std::string& s, int qtPos) {
  if (AsciiOnly(s)) return std::clamp(qtPos, 0, static_cast<int>(s.size()));
  int pos = 0;
  // With a 4-byte first character, qtPos 1 and 2 both stop after one step, giving pos 1.
  for (size_t i = 0, units = 0; i < s.size() && static_cast<int>(units) < qtPos; i += CharBytes(s, i), ++pos)
    units += static_cast<size_t>(Units(s, i));
  return pos;
}

QString LinesFromModel(const std::string& s) {
  QString t = FromModel(s);
  // CR LF is replaced first; replacing lone CR first would turn each CR LF into two line breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

}  // namespace platform::qt
