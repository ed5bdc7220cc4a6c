// A Windows clipboard owner of our own for the end-to-end test under Wine:
//   proprietaire_windows MODE TEXTE [SECONDES]
// puts TEXTE (UTF-8 on the command line's wide form) on the clipboard as
// Unicode text, and with MODE
//   simple      nothing more;
//   exclu       the format ExcludeClipboardContentFromMonitorProcessing,
//               as password managers offer it (its data is not read);
//   historique0 the format CanIncludeInClipboardHistory holding a DWORD 0.
// It stays SECONDES (3 by default), then ends without emptying the
// clipboard. Exit status 0 once the text is on the clipboard.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <shellapi.h>
#include <string>

namespace {

HGLOBAL copie_globale(const void* donnees, std::size_t taille) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, taille);
    if (!h) return nullptr;
    std::memcpy(GlobalLock(h), donnees, taille);
    GlobalUnlock(h);
    return h;
}

bool met_format(const wchar_t* nom, const void* donnees, std::size_t taille) {
    const UINT format = RegisterClipboardFormatW(nom);
    HGLOBAL h = copie_globale(donnees, taille);
    return format && h && SetClipboardData(format, h);
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    const std::wstring mode = argv[1];
    const std::wstring texte = argv[2];
    const DWORD secondes = argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 3;

    // The owner is a window of ours, as any Windows program's.
    HWND fenetre = CreateWindowExW(0, L"STATIC", L"proprietaire", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    bool ouvert = false;
    for (int i = 0; i < 100 && !(ouvert = OpenClipboard(fenetre)); ++i)
        Sleep(50);
    if (!ouvert) return 1;
    EmptyClipboard();
    bool ok = SetClipboardData(CF_UNICODETEXT,
                               copie_globale(texte.c_str(), (texte.size() + 1) * sizeof(wchar_t)));
    const DWORD zero = 0;
    if (mode == L"exclu")
        ok = ok && met_format(L"ExcludeClipboardContentFromMonitorProcessing", &zero, sizeof zero);
    else if (mode == L"historique0")
        ok = ok && met_format(L"CanIncludeInClipboardHistory", &zero, sizeof zero);
    CloseClipboard();
    if (!ok) return 1;

    const DWORD fin = GetTickCount() + secondes * 1000;
    MSG m;
    while (GetTickCount() < fin) {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(20);
    }
    return 0;
}
