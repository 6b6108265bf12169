// The GDI font calls: the dialog font that the launcher makes for its wait box, and its
// stock fallback.
#include <cstring>

#include "os/win32/win32_api.h"

namespace os {

using win32::FromWin;

Handle Win32System::CreateFontIndirect(const LogFontSpec& font) {
  LOGFONTA f = {};
  f.lfHeight = font.height;
  f.lfWidth = font.width;
  f.lfEscapement = font.escapement;
  f.lfOrientation = font.orientation;
  f.lfWeight = font.weight;
  f.lfItalic = font.italic ? TRUE : FALSE;
  f.lfUnderline = font.underline ? TRUE : FALSE;
  f.lfStrikeOut = font.strikeOut ? TRUE : FALSE;
  f.lfCharSet = font.charSet;
  f.lfOutPrecision = font.outPrecision;
  f.lfClipPrecision = font.clipPrecision;
  f.lfQuality = font.quality;
  f.lfPitchAndFamily = font.pitchAndFamily;
  std::strncpy(f.lfFaceName, font.faceName.c_str(), LF_FACESIZE - 1);
  return FromWin(::CreateFontIndirectA(&f));
}

Handle Win32System::StockFont(int index) { return FromWin(::GetStockObject(index)); }

bool Win32System::DeleteObject(Handle object) {
  return ::DeleteObject(reinterpret_cast<HGDIOBJ>(object)) != FALSE;
}

}  // namespace os
