/*
 * Copies a window's rectangle from the screen into a bitmap, counts its colours and saves it, and
 * separately measures whether control texts fit. The copy shows whatever is on the screen there,
 * so the window must be uncovered before SaveWindowPicture is called. For the measuring, the
 * caller gets a font from MatchDialogFont or MessageBoxFont, passes it to CutOffTexts and deletes
 * it afterwards. CutOffTexts selects that font into a memory DC, and MeasureControl, called for
 * each child window, lays the text out there without drawing it.
 */
#include "WindowPicture.h"

#include <cstdio>
#include <set>

namespace {

// The dialog templates' face (the property sheet's own).
constexpr const char* kDialogFace = "MS Shell Dlg";

std::string ClassOf(HWND hWnd)
{
    char szClass[64] = {};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    return szClass;
}

std::string TextOf(HWND hWnd)
{
    char szText[2048] = {};
    ::SendMessageA(hWnd, WM_GETTEXT, sizeof szText, reinterpret_cast<LPARAM>(szText));
    return szText;
}

// Carried through EnumChildWindows to each MeasureControl call; hDC must already have the dialog's
// font selected.
struct CutOffSearch {
    HDC hDC;
    std::vector<std::string> found;
};

BOOL CALLBACK MeasureControl(HWND hControl, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<CutOffSearch*>(lParam);
    if (!::IsWindowVisible(hControl)) return TRUE;
    const std::string strClass = ClassOf(hControl);
    const LONG_PTR nStyle = ::GetWindowLongPtrA(hControl, GWL_STYLE);
    // The types up to SS_RIGHT are the left, centred and right-aligned texts that wrap; icons and
    // the other static types have higher values and are passed over.
    const bool bStatic = strClass == "Static" && (nStyle & SS_TYPEMASK) <= SS_RIGHT;
    const bool bButton = strClass == "Button";
    if (!bStatic && !bButton) return TRUE;
    std::string strText = TextOf(hControl);
    if (strText.empty()) return TRUE;
    // The accelerator's '&' is drawn as an underline, not as a character.
    std::string strShown;
    // "&Next" becomes "Next" and "A && B" becomes "A & B"; a lone '&' at the very end stays.
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '&' && i + 1 < strText.size()) ++i;
        strShown += strText[i];
    }
    RECT client{};
    ::GetClientRect(hControl, &client);
    // A button's face leaves a few pixels on each side for its edge.
    const int nMargin = bButton ? 6 : 0;
    // With DT_CALCRECT the width set here is the limit for wrapping: a wrapped text grows
    // downwards, and its right edge moves out only for a word wider than the control. A single
    // line gets its full width instead. DT_NOPREFIX is needed as the '&' signs are already
    // resolved.
    RECT needed{0, 0, client.right - nMargin, 0};
    const UINT nFlags = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | (bStatic ? DT_WORDBREAK : DT_SINGLELINE);
    ::DrawTextA(pSearch->hDC, strShown.c_str(), static_cast<int>(strShown.size()), &needed, nFlags);
    SIZE extent{};
    ::GetTextExtentPoint32A(pSearch->hDC, strShown.c_str(), static_cast<int>(strShown.size()), &extent);
    // A button 100 pixels wide has 94 for its text, so an extent of 95 is too wide.
    const bool bTooWide = bButton ? extent.cx > client.right - nMargin : needed.right > client.right;
    const bool bTooHigh = needed.bottom > client.bottom;
    if (bTooWide || bTooHigh) {
        char szSize[96];
        std::snprintf(szSize, sizeof szSize, " needs %ldx%ld, has %ldx%ld", static_cast<long>(needed.right),
                      static_cast<long>(needed.bottom), static_cast<long>(client.right),
                      static_cast<long>(client.bottom));
        pSearch->found.push_back("control " + std::to_string(::GetDlgCtrlID(hControl)) + " \"" + strText + "\"" +
                                 szSize);
    }
    return TRUE;
}

} // namespace

size_t SaveWindowPicture(HWND hWnd, const std::string& strPath)
{
    RECT rect{};
    if (hWnd == nullptr || !::GetWindowRect(hWnd, &rect)) return 0;
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    if (nWidth <= 0 || nHeight <= 0) return 0;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    const HDC hScreen = ::GetDC(nullptr);
    const HDC hMemory = ::CreateCompatibleDC(hScreen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = nHeight;   // bottom-up, as a BMP file keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    const HBITMAP hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    size_t nColours = 0;
    if (hBitmap != nullptr && pBits != nullptr) {
        // The old bitmap goes back before hBitmap is deleted, and GdiFlush completes any batched
        // drawing before the pixels are read through pBits.
        const HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, rect.left, rect.top, SRCCOPY);
        ::SelectObject(hMemory, hOld);
        ::GdiFlush();

        // Rows of a DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 +
        // 3) & ~3 gives 16.
        const size_t nStride = (static_cast<size_t>(nWidth) * 3 + 3) & ~size_t{3};
        const size_t nBytes = nStride * static_cast<size_t>(nHeight);
        const auto* pPixels = static_cast<const unsigned char*>(pBits);
        std::set<unsigned> colours;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                const unsigned char* p = pPixels + static_cast<size_t>(y) * nStride + static_cast<size_t>(x) * 3;
                // The three colour bytes are packed into one number to be compared as a whole. The
                // padding at the row's end is never read, so it cannot count as a colour.
                colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
            }
        }
        nColours = colours.size();

        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;   // "BM"
        // The pixels follow the two headers directly, at 14 + 40 = 54 bytes, as a 24-bit picture
        // needs no colour table.
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = static_cast<DWORD>(file.bfOffBits + nBytes);
        if (FILE* pFile = std::fopen(strPath.c_str(), "wb")) {
            std::fwrite(&file, sizeof(file), 1, pFile);
            std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, pFile);
            std::fwrite(pBits, 1, nBytes, pFile);
            std::fclose(pFile);
        }
        ::DeleteObject(hBitmap);
    }
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return nColours;
}

// Works back from the client height to the font height, rounded to the nearest pixel: 284 pixels
// for 175 units give (2272 + 87) / 175 = 13. The caller deletes the font; the result is null when
// no size up to 40 is tall enough.
HFONT MatchDialogFont(HWND hDialog, int nTemplateCx, int nTemplateCy)
{
    RECT client{};
    ::GetClientRect(hDialog, &client);
    // A dialog unit is a quarter of the font's average width and an eighth of its height.
    const int nWanted = static_cast<int>((client.bottom * 8 + nTemplateCy / 2) / nTemplateCy);
    (void)nTemplateCx;
    const HDC hDC = ::CreateCompatibleDC(nullptr);
    HFONT hBest = nullptr;
    // A negative height asks for the character height without internal leading, while tmHeight
    // includes it, so the sizes are tried upwards and the first to reach nWanted is kept.
    for (int nHeight = 6; nHeight <= 40 && hBest == nullptr; ++nHeight) {
        const HFONT hFont = ::CreateFontA(-nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          DEFAULT_PITCH | FF_DONTCARE, kDialogFace);
        // The font is taken out of the DC again before it may be deleted, since a selected font
        // must not be.
        const HGDIOBJ hOld = ::SelectObject(hDC, hFont);
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(hDC, &metrics);
        ::SelectObject(hDC, hOld);
        if (metrics.tmHeight >= nWanted) hBest = hFont;
        else ::DeleteObject(hFont);
    }
    ::DeleteDC(hDC);
    return hBest;
}

HFONT MessageBoxFont()
{
    NONCLIENTMETRICSA metrics{};
    // The system call checks this size and fails without it. The font created here belongs to the
    // caller.
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return ::CreateFontIndirectA(&metrics.lfMessageFont);
}

std::vector<std::string> CutOffTexts(HWND hDialog, HFONT hFont)
{
    const HDC hDC = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    // EnumChildWindows returns only after the last child, nested ones included, so the search can
    // live on the stack. The font is deselected before the DC goes, as it stays the caller's.
    CutOffSearch search{hDC, {}};
    ::EnumChildWindows(hDialog, MeasureControl, reinterpret_cast<LPARAM>(&search));
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    return search.found;
}
