/*
 * Provides the two shell actions the main window starts on a click, reaching shell32, ole32 and
 * oleaut32 only through function pointers that SystemProc looks up at call time.
 * BrowseForFolderPath shows the folder browser and turns the chosen item into a path. OpenWebPage
 * tries the desktop shell's own ShellExecute through COM, so the page opens as the desktop user.
 * If COM or that chain fails, it falls back to ShellExecuteA. OpenWebPage starts and ends its own
 * COM apartment around that attempt.
 */
#include "mainwindow/shell.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>

#include "core/syslib.h"

#undef ShellExecute // the method of IShellDispatch2, not the ANSI/wide function macro

typedef LPITEMIDLIST(WINAPI *SHBrowseForFolderAFn)(LPBROWSEINFOA);
typedef BOOL(WINAPI *SHGetPathFromIDListAFn)(LPCITEMIDLIST, LPSTR);
typedef HINSTANCE(WINAPI *ShellExecuteAFn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
typedef void(WINAPI *CoTaskMemFreeFn)(LPVOID);
typedef HRESULT(WINAPI *CoInitializeExFn)(LPVOID, DWORD);
typedef void(WINAPI *CoUninitializeFn)(void);
typedef HRESULT(WINAPI *CoCreateInstanceFn)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID *);
typedef BSTR(WINAPI *SysAllocStringFn)(const OLECHAR *);
typedef void(WINAPI *SysFreeStringFn)(BSTR);

// type##Fn names the matching typedef above, and the cast through void * turns SystemProc's result
// into that function type. Every caller checks for null before calling.
#define SHELL_PROC(type, name) ((type##Fn)(void *)SystemProc("shell32.dll", #name))
#define OLE_PROC(type, name) ((type##Fn)(void *)SystemProc("ole32.dll", #name))
#define OLEAUT_PROC(type, name) ((type##Fn)(void *)SystemProc("oleaut32.dll", #name))

int BrowseForFolderPath(BROWSEINFOA *info, char *path, int cchPath)
{
    SHBrowseForFolderAFn browse = SHELL_PROC(SHBrowseForFolderA, SHBrowseForFolderA);
    SHGetPathFromIDListAFn toPath = SHELL_PROC(SHGetPathFromIDListA, SHGetPathFromIDListA);
    CoTaskMemFreeFn freeItem = OLE_PROC(CoTaskMemFree, CoTaskMemFree);
    // SHGetPathFromIDListA takes no buffer size and may write up to MAX_PATH characters, so a
    // smaller path buffer is refused before the browser opens.
    if (!browse || !toPath || !freeItem || cchPath < MAX_PATH)
        return 0;
    LPITEMIDLIST item = browse(info);
    if (!item)
        return 0;
    BOOL gotPath = toPath(item, path); // writes at most MAX_PATH characters
    // The ID list is freed whether or not it converted to a path. An item outside the file system
    // yields FALSE and so 0.
    freeItem(item);
    return gotPath != FALSE;
}

// Releases the object and nulls the pointer, so the cleanup can call this on every interface
// whether or not the chain got that far.
template <class T> static void Release(T *&object)
{
    if (object)
        object->Release();
    object = 0;
}

// The desktop shell's ShellExecute: the program it starts is a child of the shell and
// runs as the desktop user, not with this elevated process's rights.
static HRESULT ExecuteThroughDesktop(const WCHAR *address)
{
    CoCreateInstanceFn create = OLE_PROC(CoCreateInstance, CoCreateInstance);
    SysAllocStringFn allocString = OLEAUT_PROC(SysAllocString, SysAllocString);
    SysFreeStringFn freeString = OLEAUT_PROC(SysFreeString, SysFreeString);
    if (!create || !allocString || !freeString)
        return E_NOTIMPL;

    // Every pointer starts null: a step that never ran leaves its pointer 0, and the cleanup skips
    // it.
    IShellWindows *windows = 0;
    IDispatch *desktop = 0;
    IServiceProvider *services = 0;
    IShellBrowser *browser = 0;
    IShellView *view = 0;
    IDispatch *background = 0;
    IShellFolderViewDual *folderView = 0;
    IDispatch *application = 0;
    IShellDispatch2 *shell = 0;
    BSTR file = 0, verb = 0;

    // Zeroed variants are VT_EMPTY (VariantInit would need oleaut32 before the look-ups).
    VARIANT location, empty, operation, show;
    ZeroMemory(&location, sizeof location);
    ZeroMemory(&empty, sizeof empty);
    ZeroMemory(&operation, sizeof operation);
    ZeroMemory(&show, sizeof show);
    // location selects the desktop for FindWindowSW. empty serves as the unused root here, and
    // later as ShellExecute's arguments and folder.
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    long desktopWindow = 0;

    // Each later step runs only while hr reports success, so hr ends as the first failure.
    // CLSCTX_LOCAL_SERVER asks the running shell process for ShellWindows.
    HRESULT hr = create(CLSID_ShellWindows, NULL, CLSCTX_LOCAL_SERVER, IID_IShellWindows, (void **)&windows);
    if (SUCCEEDED(hr))
        hr = windows->FindWindowSW(&location, &empty, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, &desktop);
    // FindWindowSW answers S_FALSE when no window matches, and SUCCEEDED accepts that. It is
    // turned into E_FAIL so the chain stops and OpenWebPage falls back.
    if (hr == S_FALSE || (SUCCEEDED(hr) && !desktop))
        hr = E_FAIL; // no desktop shell runs
    if (SUCCEEDED(hr))
        hr = desktop->QueryInterface(IID_IServiceProvider, (void **)&services);
    if (SUCCEEDED(hr))
        hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, (void **)&browser);
    if (SUCCEEDED(hr))
        hr = browser->QueryActiveShellView(&view);
    if (SUCCEEDED(hr))
        hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, (void **)&background);
    if (SUCCEEDED(hr))
        hr = background->QueryInterface(IID_IShellFolderViewDual, (void **)&folderView);
    if (SUCCEEDED(hr))
        hr = folderView->get_Application(&application);
    if (SUCCEEDED(hr))
        hr = application->QueryInterface(IID_IShellDispatch2, (void **)&shell);
    if (SUCCEEDED(hr)) {
        file = allocString(address);
        verb = allocString(L"open");
        // If only one allocation succeeded, the other BSTR is still freed below.
        hr = file && verb ? S_OK : E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
        operation.vt = VT_BSTR;
        operation.bstrVal = verb;
        show.vt = VT_I4;
        show.lVal = SW_SHOWMAXIMIZED;
        hr = shell->ShellExecute(file, empty, empty, operation, show);
    }

    // Strings are freed and interfaces released in reverse order of acquisition, on success and
    // failure alike; hr is returned unchanged.
    if (file)
        freeString(file);
    if (verb)
        freeString(verb);
    Release(shell);
    Release(application);
    Release(folderView);
    Release(background);
    Release(view);
    Release(browser);
    Release(services);
    Release(desktop);
    Release(windows);
    return hr;
}

void OpenWebPage(HWND window, const char *address)
{
    // 1024 wide characters including the terminator. A longer address makes the conversion return
    // 0, so the desktop route is skipped and ShellExecuteA gets the ANSI text.
    WCHAR wideAddress[1024];
    HRESULT hr = E_FAIL;
    CoInitializeExFn initialize = OLE_PROC(CoInitializeEx, CoInitializeEx);
    CoUninitializeFn uninitialize = OLE_PROC(CoUninitialize, CoUninitialize);
    if (initialize && uninitialize &&
        MultiByteToWideChar(CP_ACP, 0, address, -1, wideAddress, sizeof wideAddress / sizeof wideAddress[0])) {
        HRESULT init = initialize(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // uninitialize runs only after a successful initialize (S_FALSE on an already initialised
        // thread included), which keeps the calls balanced. A failed initialize leaves hr at
        // E_FAIL.
        if (SUCCEEDED(init)) {
            hr = ExecuteThroughDesktop(wideAddress);
            uninitialize();
        }
    }
    // hr stays E_FAIL unless the desktop route ran and succeeded, so every earlier failure ends
    // here. ShellExecuteA's result is not checked.
    if (FAILED(hr)) {
        ShellExecuteAFn execute = SHELL_PROC(ShellExecuteA, ShellExecuteA);
        if (execute)
            execute(window, "open", address, NULL, NULL, SW_SHOWMAXIMIZED);
    }
}
