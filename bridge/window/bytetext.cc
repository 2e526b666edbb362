/*
 * Converts between the program's bytes and the toolkit's Unicode strings, and between positions in
 * the two. Each text is judged as a whole: valid UTF-8 is decoded as such, anything else byte by
 * byte through the code page table. The two offset functions repeat that same choice, so their
 * positions fit what ToDisplay produced for the same bytes.
 */
#include "bridge/window/bytetext.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace qm {

namespace {

// Code page 437, characters 128 to 255.
constexpr std::array<char16_t, 128> kCodePage437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsUtf8(std::string_view bytes) {
  // Stateless makes a sequence cut off at the end an error, instead of being kept for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder works only when its result is converted to a QString, so this unused string is
  // needed before hasError().
  QString ignored = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

QString ToDisplay(std::string_view bytes) {
  // One invalid byte sends the whole text to the table: C3 A9 FF becomes three characters, though
  // C3 A9 alone would be one.
  if (IsAscii(bytes) || IsUtf8(bytes)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    // char may be signed; without the cast, high bytes would be negative and miss the table. Byte
    // 0x81 takes entry 1, 0x00FC.
    unsigned char u = static_cast<unsigned char>(c);
    text.append(u < 0x80 ? QChar(u) : QChar(kCodePage437[u - 0x80]));
  }
  return text;
}

std::string FromDisplay(const QString& text) {
  return text.toStdString();  // UTF-8
}

qsizetype DisplayOffset(std::string_view bytes, size_t offset) {
  offset = std::min(offset, bytes.size());
  // Here each byte is shown as one character, so both positions are equal.
  if (IsAscii(bytes) || !IsUtf8(bytes)) return static_cast<qsizetype>(offset);
  while (offset > 0 && offset < bytes.size() && IsContinuation(bytes[offset])) --offset;
  // Counts UTF-16 units, as QString does. For C3 A9 61, offset 2 gives 1, and offset 1 is first
  // moved back to 0.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(offset)).size();
}

size_t ByteOffset(std::string_view bytes, qsizetype display_offset) {
  // Must come before the casts to size_t, which would turn a negative position into a huge one.
  if (display_offset <= 0) return 0;
  if (IsAscii(bytes) || !IsUtf8(bytes)) {
    return std::min(static_cast<size_t>(display_offset), bytes.size());
  }
  QString shown = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Encodes the shown part before the position again and counts its bytes; a position past the end
  // gives the whole length.
  return static_cast<size_t>(shown.left(display_offset).toUtf8().size());
}

}  // namespace qm
