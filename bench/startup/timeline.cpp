// Start-up timeline of the installer, for the bench-only build startup_timeline.exe: the real
// program's objects, linked with --wrap around the steps of WinMain and the start-up message
// (see CMakeLists.txt), plus import-table hooks on the Windows calls those steps make. Each
// step notes a QueryPerformanceCounter reading; WinMain's end writes them to the file named by
// LV_TIMELINE_FILE, in milliseconds since LV_TIMELINE_T0 (the launcher's counter just before
// CreateProcess; Wine's counter is the same clock in every process of a prefix).
// Nothing here is linked into LumivortexSetup.exe.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mainwindow/mainwindow.h"
#include "ui/canvas.h"
#include "ui/element.h"

namespace {

// One step of the timeline; WriteMarks prints it as its time in milliseconds, a tab, then what,
// followed by arg when arg is 0 or more.
struct Mark {
    const char *what; // a string literal
    int arg;          // an id, message or count; -1 for none
    LONGLONG at;      // counter reading
};

// Note drops marks beyond the 400th, so the hooks that keep noting after start-up cannot overrun
// the array.
enum { MaxMarks = 400 };
Mark Marks[MaxMarks]; // filled in order by Note
int MarkCount;        // marks used
// Set by __wrap_WinMain and cleared when the dialog's first WM_PAINT returns; the gated hooks and
// wrappers note only while it is true, and Counting counts only then.
bool InStartup;       // between WinMain's start and the end of the first paint: API calls are noted
// Also picks the phase in Counting: it becomes 1 as the first WM_PAINT is entered, so calls made
// while that paint is handled land in FirstPaint.
int Paints;           // WM_PAINT messages seen
bool EchoMarks;       // LV_TIMELINE_ECHO is set: each mark also goes to OutputDebugString

// Appends one mark with the counter read at the call; what is kept as a pointer and printed only
// by WriteMarks, so it must outlive the run, as literals do.
void Note(const char *what, int arg = -1)
{
    // A full table drops the step without echoing it either.
    if (MarkCount >= MaxMarks)
        return;
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    Marks[MarkCount].what = what;
    Marks[MarkCount].arg = arg;
    Marks[MarkCount].at = t.QuadPart;
    MarkCount++;
    if (EchoMarks) // lines up the steps with Wine's own trace (WINEDEBUG=+debugstr)
        OutputDebugStringA(what);
}

// Calls of the drawing functions the toolkit makes pixel by pixel: how many and the time inside,
// split into before the first paint (0) and the first paint (1).
enum { Before, FirstPaint, Phases };
// Counted is the number of kinds; it sizes CountNames and each row of Counts, so a new kind needs
// an entry in all three and a hook in Hooks.
enum { CountSetPixelV, CountSetPixel, CountGetPixel, CountBitBlt, CountTextOutA, CountTextExtent, Counted };
const char *const CountNames[Counted] = {"SetPixelV", "SetPixel", "GetPixel", "BitBlt", "TextOutA", "GetTextExtentPoint32A"};
// Indexed [phase][kind]; zero-initialised as a global, so kinds never called print 0 calls and
// 0.000 ms.
struct CallCount {
    int calls;
    LONGLONG ticks;
} Counts[Phases][Counted];

// Times one counted call: the hook builds it before calling the real function, and its destructor
// runs after that call has produced its value, so ticks span the call itself.
struct Counting {
    CallCount *c;
    LONGLONG start;
    // The phase is fixed when the call starts; outside start-up c is NULL and the destructor adds
    // nothing, though the counter is still read.
    explicit Counting(int which) : c(InStartup ? &Counts[Paints > 0 ? FirstPaint : Before][which] : NULL)
    {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        start = t.QuadPart;
    }
    ~Counting()
    {
        if (!c)
            return;
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        c->calls++;
        c->ticks += t.QuadPart - start;
    }
};

// Called once, at the end of __wrap_WinMain; writes nothing when LV_TIMELINE_FILE is unset or too
// long for the buffer, and an existing file is overwritten.
void WriteMarks()
{
    char path[MAX_PATH], t0text[32];
    DWORD n = GetEnvironmentVariableA("LV_TIMELINE_FILE", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    LONGLONG t0 = 0;
    n = GetEnvironmentVariableA("LV_TIMELINE_T0", t0text, sizeof t0text);
    // Without a usable LV_TIMELINE_T0 the times count from the counter's own zero rather than from
    // the launcher's reading.
    if (n > 0 && n < sizeof t0text)
        t0 = _atoi64(t0text);
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    FILE *f = fopen(path, "w");
    if (!f)
        return;
    for (int i = 0; i < MarkCount; i++) {
        // With a frequency of 10,000,000 and a mark 25,000 ticks after t0, the line starts with
        // 2.500, a tab, then the step.
        double ms = (double)(Marks[i].at - t0) * 1000.0 / (double)freq.QuadPart;
        // An arg of 0 is printed, so the first paint shows as "> WM_PAINT 0"; only negative args
        // are left off.
        if (Marks[i].arg >= 0)
            fprintf(f, "%.3f\t%s %d\n", ms, Marks[i].what, Marks[i].arg);
        else
            fprintf(f, "%.3f\t%s\n", ms, Marks[i].what);
    }
    static const char *const PhaseNames[Phases] = {"before the first paint", "in the first paint"};
    // One line per phase and kind, 2 x 6 = 12 lines, each giving the kind, the phase, the call
    // count and the milliseconds inside, tab-separated.
    for (int p = 0; p < Phases; p++) // "=" lines: calls and milliseconds inside
        for (int k = 0; k < Counted; k++)
            fprintf(f, "=\t%s %s\t%d\t%.3f\n", CountNames[k], PhaseNames[p], Counts[p][k].calls,
                (double)Counts[p][k].ticks * 1000.0 / (double)freq.QuadPart);
    fclose(f);
}

// ---- import-table hooks: Windows calls made during start-up

typedef HDC(WINAPI *GetDCFn)(HWND);
typedef int(WINAPI *ReleaseDCFn)(HWND, HDC);
typedef HBITMAP(WINAPI *LoadBitmapAFn)(HINSTANCE, LPCSTR);
typedef HCURSOR(WINAPI *LoadCursorAFn)(HINSTANCE, LPCSTR);
typedef HFONT(WINAPI *CreateFontIndirectAFn)(const LOGFONTA *);
typedef HBITMAP(WINAPI *CreateDIBitmapFn)(HDC, const BITMAPINFOHEADER *, DWORD, const void *, const BITMAPINFO *, UINT);
typedef LRESULT(WINAPI *SendMessageAFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(WINAPI *MoveWindowFn)(HWND, int, int, int, int, BOOL);
typedef INT_PTR(WINAPI *DialogBoxParamAFn)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
typedef HDC(WINAPI *BeginPaintFn)(HWND, PAINTSTRUCT *);
typedef BOOL(WINAPI *EndPaintFn)(HWND, const PAINTSTRUCT *);
typedef void(WINAPI *SleepFn)(DWORD);
typedef BOOL(WINAPI *SetPixelVFn)(HDC, int, int, COLORREF);
typedef COLORREF(WINAPI *SetPixelFn)(HDC, int, int, COLORREF);
typedef COLORREF(WINAPI *GetPixelFn)(HDC, int, int);
typedef BOOL(WINAPI *BitBltFn)(HDC, int, int, int, int, HDC, int, int, DWORD);
typedef BOOL(WINAPI *TextOutAFn)(HDC, int, int, LPCSTR, int);
typedef BOOL(WINAPI *GetTextExtentPoint32AFn)(HDC, LPCSTR, int, LPSIZE);

// Each is set in the same step that points its import slot at the hook, so a hook always finds its
// pointer filled.
GetDCFn RealGetDC;
ReleaseDCFn RealReleaseDC;
LoadBitmapAFn RealLoadBitmapA;
LoadCursorAFn RealLoadCursorA;
CreateFontIndirectAFn RealCreateFontIndirectA;
CreateDIBitmapFn RealCreateDIBitmap;
SendMessageAFn RealSendMessageA;
MoveWindowFn RealMoveWindow;
DialogBoxParamAFn RealDialogBoxParamA;
BeginPaintFn RealBeginPaint;
EndPaintFn RealEndPaint;
SleepFn RealSleep;
SetPixelVFn RealSetPixelV;
SetPixelFn RealSetPixel;
GetPixelFn RealGetPixel;
BitBltFn RealBitBlt;
TextOutAFn RealTextOutA;
GetTextExtentPoint32AFn RealGetTextExtentPoint32A;

// The six counting hooks run whether or not start-up is on; only Counting decides whether the call
// is counted.
BOOL WINAPI HookSetPixelV(HDC dc, int x, int y, COLORREF c)
{
    Counting count(CountSetPixelV);
    return RealSetPixelV(dc, x, y, c);
}

COLORREF WINAPI HookSetPixel(HDC dc, int x, int y, COLORREF c)
{
    Counting count(CountSetPixel);
    return RealSetPixel(dc, x, y, c);
}

COLORREF WINAPI HookGetPixel(HDC dc, int x, int y)
{
    Counting count(CountGetPixel);
    return RealGetPixel(dc, x, y);
}

BOOL WINAPI HookBitBlt(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    Counting count(CountBitBlt);
    return RealBitBlt(dc, x, y, w, h, src, sx, sy, rop);
}

BOOL WINAPI HookTextOutA(HDC dc, int x, int y, LPCSTR text, int n)
{
    Counting count(CountTextOutA);
    return RealTextOutA(dc, x, y, text, n);
}

BOOL WINAPI HookGetTextExtentPoint32A(HDC dc, LPCSTR text, int n, LPSIZE size)
{
    Counting count(CountTextExtent);
    return RealGetTextExtentPoint32A(dc, text, n, size);
}

// Gated hooks pass straight through outside start-up; the "> " and "< " marks bracket the real
// call, so their difference is the time spent in it.
HDC WINAPI HookGetDC(HWND w)
{
    if (!InStartup)
        return RealGetDC(w);
    Note("> GetDC");
    HDC dc = RealGetDC(w);
    Note("< GetDC");
    return dc;
}

int WINAPI HookReleaseDC(HWND w, HDC dc)
{
    if (!InStartup)
        return RealReleaseDC(w, dc);
    Note("> ReleaseDC");
    int r = RealReleaseDC(w, dc);
    Note("< ReleaseDC");
    return r;
}

// Not gated: bitmap, cursor, font and DIB loads are noted for as long as Marks has room, also
// after the first paint.
HBITMAP WINAPI HookLoadBitmapA(HINSTANCE m, LPCSTR id)
{
    // A numeric resource id becomes the mark's arg; a named resource is noted as 0.
    int n = IS_INTRESOURCE(id) ? (int)(ULONG_PTR)id : 0;
    Note("> LoadBitmapA", n);
    HBITMAP b = RealLoadBitmapA(m, id);
    Note("< LoadBitmapA", n);
    return b;
}

HCURSOR WINAPI HookLoadCursorA(HINSTANCE m, LPCSTR id)
{
    Note("> LoadCursorA");
    HCURSOR c = RealLoadCursorA(m, id);
    Note("< LoadCursorA");
    return c;
}

HFONT WINAPI HookCreateFontIndirectA(const LOGFONTA *f)
{
    Note("> CreateFontIndirectA");
    HFONT h = RealCreateFontIndirectA(f);
    Note("< CreateFontIndirectA");
    return h;
}

HBITMAP WINAPI HookCreateDIBitmap(HDC dc, const BITMAPINFOHEADER *h, DWORD init, const void *bits, const BITMAPINFO *i, UINT u)
{
    Note("> CreateDIBitmap");
    HBITMAP b = RealCreateDIBitmap(dc, h, init, bits, i, u);
    Note("< CreateDIBitmap");
    return b;
}

// The message number is the mark's arg, so each sent message can be told apart in the file.
LRESULT WINAPI HookSendMessageA(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (!InStartup)
        return RealSendMessageA(w, m, wp, lp);
    Note("> SendMessageA", (int)m);
    LRESULT r = RealSendMessageA(w, m, wp, lp);
    Note("< SendMessageA", (int)m);
    return r;
}

BOOL WINAPI HookMoveWindow(HWND w, int x, int y, int cx, int cy, BOOL repaint)
{
    if (!InStartup)
        return RealMoveWindow(w, x, y, cx, cy, repaint);
    Note("> MoveWindow");
    BOOL r = RealMoveWindow(w, x, y, cx, cy, repaint);
    Note("< MoveWindow");
    return r;
}

// Set by HookDialogBoxParamA before the dialog is created, since its first messages, WM_INITDIALOG
// among them, arrive inside RealDialogBoxParamA.
DLGPROC RealDialogProc;

// The dialog procedure seen from outside: start-up message, showing, first paint.
INT_PTR CALLBACK WatchDialogProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // After start-up every message goes straight to the program's procedure, with no marks.
    if (!InStartup)
        return RealDialogProc(w, m, wp, lp);
    switch (m) {
    case WM_SHOWWINDOW:
        if (wp)
            Note("WM_SHOWWINDOW (shown)");
        break;
    case WM_WINDOWPOSCHANGED:
        // lp is the WINDOWPOS that comes with this message; only the change that shows the window
        // is noted.
        if (((const WINDOWPOS *)lp)->flags & SWP_SHOWWINDOW)
            Note("WM_WINDOWPOSCHANGED (shown)");
        break;
    case WM_NCPAINT: Note("WM_NCPAINT"); break;
    case WM_ERASEBKGND: Note("WM_ERASEBKGND"); break;
    // Paints is read then raised: the first paint is noted with 0, and from here on Counting files
    // calls under FirstPaint.
    case WM_PAINT: Note("> WM_PAINT", Paints++); break;
    case WM_INITDIALOG: Note("> WM_INITDIALOG"); break;
    default: break;
    }
    INT_PTR r = RealDialogProc(w, m, wp, lp);
    // Closing marks are taken after the program's procedure has returned, so each pair spans its
    // handling.
    if (m == WM_INITDIALOG)
        Note("< WM_INITDIALOG");
    // Once InStartup is false, every gated hook, Counting and this procedure stop noting; only
    // __wrap_WinMain sets it true.
    if (m == WM_PAINT) {
        Note("< WM_PAINT");
        InStartup = false; // the first complete paint ends start-up
    }
    return r;
}

INT_PTR WINAPI HookDialogBoxParamA(HINSTANCE m, LPCSTR name, HWND owner, DLGPROC proc, LPARAM lp)
{
    // RealDialogProc holds the procedure of the latest call; WatchDialogProc is passed in its
    // place so each message of the dialog reaches it first.
    RealDialogProc = proc;
    Note("> DialogBoxParamA");
    INT_PTR r = RealDialogBoxParamA(m, name, owner, WatchDialogProc, lp);
    Note("< DialogBoxParamA");
    return r;
}

HDC WINAPI HookBeginPaint(HWND w, PAINTSTRUCT *ps)
{
    if (!InStartup)
        return RealBeginPaint(w, ps);
    Note("> BeginPaint");
    HDC dc = RealBeginPaint(w, ps);
    Note("< BeginPaint");
    return dc;
}

BOOL WINAPI HookEndPaint(HWND w, const PAINTSTRUCT *ps)
{
    if (!InStartup)
        return RealEndPaint(w, ps);
    Note("> EndPaint");
    BOOL r = RealEndPaint(w, ps);
    Note("< EndPaint");
    return r;
}

// Both marks carry the requested milliseconds, so the file shows the asked wait next to the
// measured one.
void WINAPI HookSleep(DWORD ms)
{
    if (!InStartup)
        return RealSleep(ms);
    Note("> Sleep", (int)ms);
    RealSleep(ms);
    Note("< Sleep", (int)ms);
}

// Pairs an imported function's name with the variable that keeps its real address and the hook to
// put in its slot.
struct Hook {
    const char *name;
    void **real;
    void *hook;
};

// Names are matched exactly, case included, against the import table; an entry the executable does
// not import leaves its Real pointer NULL and its hook unreached.
const Hook Hooks[] = {
    {"GetDC", (void **)&RealGetDC, (void *)HookGetDC},
    {"ReleaseDC", (void **)&RealReleaseDC, (void *)HookReleaseDC},
    {"LoadBitmapA", (void **)&RealLoadBitmapA, (void *)HookLoadBitmapA},
    {"LoadCursorA", (void **)&RealLoadCursorA, (void *)HookLoadCursorA},
    {"CreateFontIndirectA", (void **)&RealCreateFontIndirectA, (void *)HookCreateFontIndirectA},
    {"CreateDIBitmap", (void **)&RealCreateDIBitmap, (void *)HookCreateDIBitmap},
    {"SendMessageA", (void **)&RealSendMessageA, (void *)HookSendMessageA},
    {"MoveWindow", (void **)&RealMoveWindow, (void *)HookMoveWindow},
    {"DialogBoxParamA", (void **)&RealDialogBoxParamA, (void *)HookDialogBoxParamA},
    {"BeginPaint", (void **)&RealBeginPaint, (void *)HookBeginPaint},
    {"EndPaint", (void **)&RealEndPaint, (void *)HookEndPaint},
    {"Sleep", (void **)&RealSleep, (void *)HookSleep},
    {"SetPixelV", (void **)&RealSetPixelV, (void *)HookSetPixelV},
    {"SetPixel", (void **)&RealSetPixel, (void *)HookSetPixel},
    {"GetPixel", (void **)&RealGetPixel, (void *)HookGetPixel},
    {"BitBlt", (void **)&RealBitBlt, (void *)HookBitBlt},
    {"TextOutA", (void **)&RealTextOutA, (void *)HookTextOutA},
    {"GetTextExtentPoint32A", (void **)&RealGetTextExtentPoint32A, (void *)HookGetTextExtentPoint32A},
};

// Points the executable's import slots of the hooked functions at the hooks.
void HookImports()
{
    // Only the executable's own import table is patched: calls the system DLLs make among
    // themselves, or through addresses from GetProcAddress, bypass the hooks.
    BYTE *base = (BYTE *)GetModuleHandleA(NULL);
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptor list ends with one whose Name is 0; each descriptor is one DLL, and the DLL
    // is not checked, so a function is hooked under whichever DLL imports it.
    for (IMAGE_IMPORT_DESCRIPTOR *d = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); d->Name; d++) {
        // OriginalFirstThunk lists the imported names and FirstThunk the addresses the loader
        // filled in, entry for entry, so both are stepped together.
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            // Imports by ordinal carry no name to match and are left alone.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char *name = (const char *)((IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData))->Name;
            for (const Hook &h : Hooks) {
                if (strcmp(name, h.name) != 0)
                    continue;
                DWORD old;
                // The slot's page may be read-only after loading; it is made writable just for the
                // store, then given back its old protection.
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
                *h.real = (void *)slots->u1.Function;
                // The real address was saved just before, so the hook already has its target when
                // the slot starts sending calls to it.
                slots->u1.Function = (DWORD_PTR)h.hook;
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            }
        }
    }
}

// Runs with the C runtime's start-up, before WinMain: the first code of ours.
struct EarlyMark {
    // A global in the anonymous namespace, so it is constructed during the C runtime's
    // initialisation of globals, before WinMain.
    EarlyMark()
    {
        // Read before the first Note, so the first mark is echoed as well.
        EchoMarks = GetEnvironmentVariableA("LV_TIMELINE_ECHO", NULL, 0) != 0;
        Note("static constructors (C runtime start-up)");
        // Patched before WinMain, so every hooked call from WinMain on goes through the hooks; the
        // gated ones stay silent until __wrap_WinMain sets InStartup.
        HookImports();
#ifdef LV_TIMELINE_NO_IME
        // The trial of startup_timeline_noime: no input method for the process, so that the first
        // focus change neither makes the IME window nor starts COM (Wine's imm32 does both).
        typedef BOOL(WINAPI * ImmDisableIMEFn)(DWORD);
        // Loaded from the system folder only; the marks around the call are taken even when the
        // library or its export is missing, so the timeline keeps the same steps.
        HMODULE imm = LoadLibraryExA("imm32.dll", NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
        ImmDisableIMEFn disable = imm ? (ImmDisableIMEFn)(void *)GetProcAddress(imm, "ImmDisableIME") : NULL;
        Note("> ImmDisableIME");
        if (disable)
            disable((DWORD)-1);
        Note("< ImmDisableIME");
#endif
    }
} Early;

} // namespace

// ---- wrapped functions of the program (see --wrap in CMakeLists.txt)

extern "C" {
// With --wrap the linker sends the program's calls of these symbols to the __wrap_ functions below
// and __real_ names the original; C++ functions appear by their mangled names, declared extern "C"
// so those names are used as written.
int WINAPI __real_WinMain(HINSTANCE, HINSTANCE, LPSTR, int);
JPainter *__real__Z11InitPainterP8JPainterP7JCanvasP11HINSTANCE__(JPainter *, JCanvas *, HINSTANCE);
void __real__Z12AttachWindowP6HWND__jtPK7tagRECT(HWND, UINT, WORD, const RECT *);
void __real__Z15ScanHostFoldersv();
JBitmap *__real__Z19AcquireElementImageP7JCanvasj(JCanvas *, UINT);
int __real__Z15RegisterElementP7JCanvasP8JElement(JCanvas *, JElement *);
void __real__Z8SetShownP8JElementi(JElement *, int);
HDC __real__Z16BeginCanvasPaintP8JPainter(JPainter *);
void __real__Z13PaintElementsP8JPainter(JPainter *);
void __real__Z14EndCanvasPaintP8JPainter(JPainter *);

// All marks are written here, after the real WinMain has returned; a process that ends inside it
// leaves no file.
int WINAPI __wrap_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
{
    // Set before WinMain's first mark, so the gated hooks note everything WinMain calls from its
    // very start.
    InStartup = true;
    Note("> WinMain");
    int r = __real_WinMain(instance, previous, line, show);
    Note("< WinMain");
    WriteMarks();
    return r;
}

JPainter *__wrap__Z11InitPainterP8JPainterP7JCanvasP11HINSTANCE__(JPainter *p, JCanvas *c, HINSTANCE m)
{
    // A single mark at entry: the time inside InitPainter is not measured.
    Note("InitPainter");
    return __real__Z11InitPainterP8JPainterP7JCanvasP11HINSTANCE__(p, c, m);
}

void __wrap__Z12AttachWindowP6HWND__jtPK7tagRECT(HWND w, UINT id, WORD cursor, const RECT *hint)
{
    Note("> AttachWindow");
    __real__Z12AttachWindowP6HWND__jtPK7tagRECT(w, id, cursor, hint);
    Note("< AttachWindow");
}

void __wrap__Z15ScanHostFoldersv()
{
    Note("> ScanHostFolders");
    __real__Z15ScanHostFoldersv();
    Note("< ScanHostFolders");
}

JBitmap *__wrap__Z19AcquireElementImageP7JCanvasj(JCanvas *c, UINT id)
{
    Note("> AcquireElementImage", (int)id);
    JBitmap *b = __real__Z19AcquireElementImageP7JCanvasj(c, id);
    Note("< AcquireElementImage", (int)id);
    return b;
}

int __wrap__Z15RegisterElementP7JCanvasP8JElement(JCanvas *c, JElement *e)
{
    // The arg is c->count as it stands when the call is made, before the real function runs.
    Note("RegisterElement", c->count);
    return __real__Z15RegisterElementP7JCanvasP8JElement(c, e);
}

void __wrap__Z8SetShownP8JElementi(JElement *e, int show)
{
    // Like the gated hooks, the wrapped showing and painting steps go straight through once
    // start-up is over.
    if (!InStartup)
        return __real__Z8SetShownP8JElementi(e, show);
    Note("> SetShown", show);
    __real__Z8SetShownP8JElementi(e, show);
    Note("< SetShown", show);
}

HDC __wrap__Z16BeginCanvasPaintP8JPainter(JPainter *p)
{
    if (!InStartup)
        return __real__Z16BeginCanvasPaintP8JPainter(p);
    Note("> BeginCanvasPaint");
    HDC dc = __real__Z16BeginCanvasPaintP8JPainter(p);
    Note("< BeginCanvasPaint");
    return dc;
}

void __wrap__Z13PaintElementsP8JPainter(JPainter *p)
{
    if (!InStartup)
        return __real__Z13PaintElementsP8JPainter(p);
    Note("> PaintElements");
    __real__Z13PaintElementsP8JPainter(p);
    Note("< PaintElements");
}

void __wrap__Z14EndCanvasPaintP8JPainter(JPainter *p)
{
    if (!InStartup)
        return __real__Z14EndCanvasPaintP8JPainter(p);
    Note("> EndCanvasPaint");
    __real__Z14EndCanvasPaintP8JPainter(p);
    Note("< EndCanvasPaint");
}
}
