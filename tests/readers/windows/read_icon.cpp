// read_icon.exe ICON OUTDIR: draws every entry of an .ico the way Windows programs get it, so
// the readers check can compare our icons with what Windows' own loader makes of them.
//
// For each directory entry N (W x H, 0 meaning 256) it writes straight RGBA as PAM:
//   OUTDIR/entry<N>-load.pam      LoadImageW from the file at W x H (the loader picks the entry)
//   OUTDIR/entry<N>-resource.pam  CreateIconFromResourceEx on that entry's own bytes
//   OUTDIR/entry<N>-mask.pam      that icon through a 24-bit masked image list, the way older
//                                 programs draw it: no alpha, the colours as drawn on black,
//                                 the shape from the AND mask alone
// An icon is drawn twice, on opaque black and on opaque white; the difference gives alpha.
// Every entry is tried; any failure is told on stderr and makes the exit status non-zero.
//
// Win32 only, built with x86_64-w64-mingw32-g++ -municode -static; run under Wine.

#include <windows.h>

// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Entry {
    int width = 0;
    int height = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

uint16_t le16(const std::vector<BYTE>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

uint32_t le32(const std::vector<BYTE>& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}

// Callers on Linux may give absolute Unix paths, which Windows calls would take as relative to the
// current drive, right only when that drive is Z:. Wine can say which DOS path one is.
std::wstring windowsPath(const std::wstring& path) {
    if (path.empty() || path[0] != L'/')
        return path;
    using ToDos = LPWSTR(CDECL*)(LPCSTR);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!toDos)
        return path;
    int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    LPWSTR dos = toDos(utf8.c_str());
    if (!dos)
        return path;
    std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

bool readFile(const std::wstring& path, std::vector<BYTE>& out) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart < (1LL << 30);
    if (ok) {
        out.resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = out.empty() ||
             (ReadFile(f, out.data(), DWORD(out.size()), &got, nullptr) && got == out.size());
    }
    CloseHandle(f);
    return ok;
}

bool writeFile(const std::wstring& path, const std::string& data) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    bool ok = WriteFile(f, data.data(), DWORD(data.size()), &put, nullptr) && put == data.size();
    return CloseHandle(f) && ok;
}

// A W x H 32-bit top-down DIB section selected into a memory DC, filled with one opaque colour.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                                   nullptr, 0);
        if (!dc_ || !bitmap_)
            return;
        old_ = SelectObject(dc_, bitmap_);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            bits_[i] = fill;
    }
    ~Canvas() {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    // BGRA words, top row first.
    const uint32_t* pixels() const {
        GdiFlush();
        return bits_;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

int channel(uint32_t pixel, int shift) {
    return int((pixel >> shift) & 0xff);
}

// Straight RGBA from the same picture drawn over black and over white: over black a pixel is
// colour * alpha, over white it is that plus (1 - alpha) * 255.
std::string pam(int width, int height, const uint32_t* black, const uint32_t* white) {
    std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.reserve(out.size() + size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        int difference = 0;
        for (int shift : {16, 8, 0})
            difference += channel(white[i], shift) - channel(black[i], shift);
        int alpha = 255 - (difference + 1) / 3;
        alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        for (int shift : {16, 8, 0}) {
            int value = 0;
            if (alpha > 0) {
                value = (channel(black[i], shift) * 255 + alpha / 2) / alpha;
                value = value > 255 ? 255 : value;
            }
            out.push_back(char(value));
        }
        out.push_back(char(alpha));
    }
    return out;
}

// Draws with `draw(hdc)` on black and on white and writes the result; false with a message on
// stderr when drawing fails.
template <typename Draw>
bool render(const std::wstring& file, int width, int height, const char* what, Draw draw) {
    Canvas black(width, height, 0xff000000u);
    Canvas white(width, height, 0xffffffffu);
    if (!black.ok() || !white.ok()) {
        std::fprintf(stderr, "%s: could not make a %dx%d canvas, GetLastError %lu\n", what, width,
                     height, GetLastError());
        return false;
    }
    if (!draw(black.dc()) || !draw(white.dc())) {
        std::fprintf(stderr, "%s: drawing failed, GetLastError %lu\n", what, GetLastError());
        return false;
    }
    if (!writeFile(file, pam(width, height, black.pixels(), white.pixels()))) {
        std::fprintf(stderr, "%s: could not write %ls, GetLastError %lu\n", what, file.c_str(),
                     GetLastError());
        return false;
    }
    return true;
}

bool drawIcon(const std::wstring& file, int width, int height, const char* what, HICON icon) {
    return render(file, width, height, what, [&](HDC dc) {
        return DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) != FALSE;
    });
}

bool drawMasked(const std::wstring& file, int width, int height, const char* what, HICON icon) {
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (!list || ImageList_AddIcon(list, icon) < 0) {
        std::fprintf(stderr, "%s: ImageList_Create/ImageList_AddIcon failed, GetLastError %lu\n",
                     what, GetLastError());
        if (list)
            ImageList_Destroy(list);
        return false;
    }
    bool ok = render(file, width, height, what, [&](HDC dc) {
        return ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL) != FALSE;
    });
    ImageList_Destroy(list);
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_icon.exe ICON OUTDIR\n");
        return 2;
    }
    const std::wstring icon = windowsPath(argv[1]);
    std::wstring outdir = windowsPath(argv[2]);
    if (!outdir.empty() && outdir.back() != L'\\' && outdir.back() != L'/')
        outdir += L'\\';

    std::vector<BYTE> bytes;
    if (!readFile(icon, bytes)) {
        std::fprintf(stderr, "cannot read %ls, GetLastError %lu\n", icon.c_str(), GetLastError());
        return 2;
    }
    if (bytes.size() < 6 || le16(bytes, 0) != 0 || le16(bytes, 2) != 1) {
        std::fprintf(stderr, "%ls: not an icon file\n", icon.c_str());
        return 2;
    }
    const size_t count = le16(bytes, 4);
    if (bytes.size() < 6 + 16 * count) {
        std::fprintf(stderr, "%ls: directory of %zu entries is cut short\n", icon.c_str(), count);
        return 2;
    }

    bool failed = false;
    for (size_t n = 0; n < count; ++n) {
        const size_t at = 6 + 16 * n;
        Entry e;
        e.width = bytes[at] ? bytes[at] : 256;
        e.height = bytes[at + 1] ? bytes[at + 1] : 256;
        e.size = le32(bytes, at + 8);
        e.offset = le32(bytes, at + 12);
        const std::wstring stem = outdir + L"entry" + std::to_wstring(n) + L"-";
        char what[96];

        std::snprintf(what, sizeof what, "entry %zu (%dx%d) load", n, e.width, e.height);
        SetLastError(0);
        auto loaded = static_cast<HICON>(
            LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, e.width, e.height, LR_LOADFROMFILE));
        if (!loaded) {
            std::fprintf(stderr, "%s: LoadImageW failed, GetLastError %lu\n", what, GetLastError());
            failed = true;
        } else {
            failed |= !drawIcon(stem + L"load.pam", e.width, e.height, what, loaded);
            DestroyIcon(loaded);
        }

        std::snprintf(what, sizeof what, "entry %zu (%dx%d) resource", n, e.width, e.height);
        if (e.offset > bytes.size() || e.size > bytes.size() - e.offset) {
            std::fprintf(stderr, "%s: %u bytes at %u run past the end of the file\n", what, e.size,
                         e.offset);
            failed = true;
            continue;
        }
        SetLastError(0);
        HICON made = CreateIconFromResourceEx(bytes.data() + e.offset, e.size, TRUE, 0x00030000,
                                              e.width, e.height, LR_DEFAULTCOLOR);
        if (!made) {
            std::fprintf(stderr, "%s: CreateIconFromResourceEx failed, GetLastError %lu\n", what,
                         GetLastError());
            failed = true;
            continue;
        }
        failed |= !drawIcon(stem + L"resource.pam", e.width, e.height, what, made);
        std::snprintf(what, sizeof what, "entry %zu (%dx%d) mask", n, e.width, e.height);
        failed |= !drawMasked(stem + L"mask.pam", e.width, e.height, what, made);
        DestroyIcon(made);
    }
    return failed ? 1 : 0;
}
