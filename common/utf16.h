#pragma once
// Text is UTF-8 everywhere inside the tools; Windows names files and command lines in UTF-16.
// These two meet at the system's edge. A name Windows allows but UTF-16 does not (a lone
// surrogate) keeps its code unit as three bytes, so that it still names the same file.
#include <string>
#include <string_view>

namespace common {

// Bytes that are no UTF-8 become U+FFFD each.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// The small letter of a capital in the scripts channel names are written in (Latin with its
// accented letters, Greek, Cyrillic); any other code unit as it is.
char16_t LowerCase(char16_t unit);

// A text file's bytes as UTF-8 text, by the byte-order mark an editor may have put first:
// UTF-8's is dropped (Notepad's "UTF-8 with BOM"), UTF-16's text converted (Notepad's
// "Unicode"); without one the bytes are taken as UTF-8.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace common
