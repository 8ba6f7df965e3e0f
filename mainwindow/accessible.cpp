/*
 * Makes the main window readable by screen readers through Active Accessibility. A WM_GETOBJECT
 * request is answered by AnswerGetObject for the window and by FolderListProc for the subclassed
 * folder list; each first loads its system entry points once through LoadAccLibrary, then hands
 * out a newly built object. ClientAccessible presents the prompt, folder list, listed elements and
 * hint line as children numbered from 1 in reading order, rebuilt by CurrentChildren on each call,
 * so an id names whatever sits at that position now. ListAccessible wraps the system's standard
 * combo-box object, overriding its name, role, value and state. The notify functions raise
 * WinEvents so readers ask again.
 */
#include "mainwindow/accessible.h"

#include <oleacc.h>

#include "core/state.h"
#include "core/syslib.h"
#include "core/text.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/mainwindow.h"
#include "ui/canvas.h"
#include "ui/elements.h"

typedef LRESULT(WINAPI *LresultFromObjectFn)(REFIID, WPARAM, LPUNKNOWN);
typedef HRESULT(WINAPI *CreateStdAccessibleObjectFn)(HWND, LONG, REFIID, void **);
typedef HRESULT(WINAPI *AccessibleObjectFromWindowFn)(HWND, DWORD, REFIID, void **);
typedef BSTR(WINAPI *SysAllocStringFn)(const OLECHAR *);
typedef HRESULT(WINAPI *CoInitializeExFn)(LPVOID, DWORD);

// What a reader's first request loads: oleacc and the BSTR allocator, from the system folder.
struct AccLibrary {
    // tried makes the load run at most once. ready keeps its outcome, so a failed load is never
    // retried and every later WM_GETOBJECT gets the default handling.
    int tried, ready;
    LresultFromObjectFn lresultFromObject;
    CreateStdAccessibleObjectFn createStdAccessibleObject;
    AccessibleObjectFromWindowFn accessibleObjectFromWindow;
    SysAllocStringFn sysAllocString;
};
static AccLibrary Acc; // filled at the first WM_GETOBJECT

static int LoadAccLibrary()
{
    if (Acc.tried)
        return Acc.ready;
    Acc.tried = 1;
    // Handing an object to another process marshals it, which needs COM on this thread; it stays
    // initialised until the process ends, as readers may call at any time.
    CoInitializeExFn initialize = (CoInitializeExFn)(void *)SystemProc("ole32.dll", "CoInitializeEx");
    if (initialize)
        initialize(NULL, COINIT_APARTMENTTHREADED);
    Acc.lresultFromObject = (LresultFromObjectFn)(void *)SystemProc("oleacc.dll", "LresultFromObject");
    Acc.createStdAccessibleObject =
        (CreateStdAccessibleObjectFn)(void *)SystemProc("oleacc.dll", "CreateStdAccessibleObject");
    Acc.accessibleObjectFromWindow =
        (AccessibleObjectFromWindowFn)(void *)SystemProc("oleacc.dll", "AccessibleObjectFromWindow");
    Acc.sysAllocString = (SysAllocStringFn)(void *)SystemProc("oleaut32.dll", "SysAllocString");
    // All five must be present. Without any one of them no object can be built or handed out, so
    // both WM_GETOBJECT handlers fall back to the default answer.
    Acc.ready = initialize && Acc.lresultFromObject && Acc.createStdAccessibleObject &&
                Acc.accessibleObjectFromWindow && Acc.sysAllocString;
    return Acc.ready;
}

// A BSTR of an ANSI text; NULL when out of memory.
static BSTR MakeBstr(const char *text)
{
    // A text that needs more than 512 wide characters makes MultiByteToWideChar return 0. The BSTR
    // is then empty rather than cut.
    WCHAR wide[512];
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, sizeof wide / sizeof wide[0]))
        wide[0] = 0;
    return Acc.sysAllocString(wide);
}

// An empty text yields S_FALSE with *result NULL, the IAccessible way of saying a property has no
// text. A NULL result pointer yields E_POINTER before anything is written.
static HRESULT ReturnText(const char *text, BSTR *result)
{
    if (!result)
        return E_POINTER;
    *result = NULL;
    if (!text[0])
        return S_FALSE;
    *result = MakeBstr(text);
    return *result ? S_OK : E_OUTOFMEMORY;
}

static JCanvas *Canvas()
{
    return MainPainter->canvas;
}

static HWND FolderListOf(HWND window)
{
    return GetDlgItem(window, IDC_FOLDERLIST);
}

// State bits as the window lets them be now: while it takes no input (a report or the folder
// browser is up, an install runs) what could act reads as unavailable; read-only text stays so.
static long WhileWindowBusy(HWND window, long state)
{
    if (WindowTakesInput(window) || (state & STATE_SYSTEM_READONLY))
        return state;
    // Example: an active element reporting FOCUSABLE | FOCUSED while a report is up reads as
    // UNAVAILABLE alone. A read-only label's bits pass through untouched.
    return (state | STATE_SYSTEM_UNAVAILABLE) & ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
}

// ---- the folder list: the system's own object, named by its prompt

// The prompt as a name: without its closing colon, as Windows takes a label's text.
static void PromptName(char *name, int cchName)
{
    BufSet(name, cchName, PromptText);
    // Example: "Install to:" becomes "Install to". A prompt not ending in a colon is used as it
    // stands, cut to cchName.
    int n = lstrlenA(name);
    if (n > 0 && name[n - 1] == ':')
        name[n - 1] = 0;
}

// What both accessible objects share: their identity and reference count.
class AccessibleObject : public IAccessible {
public:
    // The creator holds the first reference. Each creator here either hands the object to
    // LresultFromObject and then releases its own reference, or returns it to a caller who then
    // owns that reference.
    AccessibleObject() : refs(1) {}
    virtual ~AccessibleObject() {}

    STDMETHODIMP QueryInterface(REFIID iid, void **object)
    {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so the one pointer
        // answers all three interfaces.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = (IAccessible *)this;
            AddRef();
            return S_OK;
        }
        *object = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() { return (ULONG)InterlockedIncrement(&refs); }
    STDMETHODIMP_(ULONG) Release()
    {
        LONG left = InterlockedDecrement(&refs);
        // The last Release destroys the object; a ListAccessible then releases the standard object
        // it wraps.
        if (left == 0)
            delete this;
        return (ULONG)left;
    }

private:
    LONG refs;
};

class ListAccessible final : public AccessibleObject {
public:
    // Takes over the caller's reference to inner; the destructor gives it back.
    ListAccessible(HWND list, IAccessible *inner) : list(list), inner(inner) {}
    ~ListAccessible() { inner->Release(); }

    STDMETHODIMP GetTypeInfoCount(UINT *count) { return inner->GetTypeInfoCount(count); }
    STDMETHODIMP GetTypeInfo(UINT i, LCID lcid, ITypeInfo **info) { return inner->GetTypeInfo(i, lcid, info); }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids)
    {
        return inner->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                        EXCEPINFO *exception, UINT *argError)
    {
        return inner->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }
    STDMETHODIMP get_accParent(IDispatch **parent) { return inner->get_accParent(parent); }
    STDMETHODIMP get_accChildCount(long *count) { return inner->get_accChildCount(count); }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch **result) { return inner->get_accChild(child, result); }
    STDMETHODIMP get_accName(VARIANT child, BSTR *name)
    {
        // Only the list itself is renamed; the standard object keeps answering for its items.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return inner->get_accName(child, name);
        char prompt[100];
        PromptName(prompt, sizeof prompt);
        return ReturnText(prompt, name);
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR *value)
    {
        HRESULT hr = inner->get_accValue(child, value);
        // The standard object's value is kept whenever it answers S_OK. Otherwise, for the list
        // itself only, the selected entry is read. CB_ERR from either message, or an entry of
        // PathBufSize bytes or more, leaves the text empty, which gives S_FALSE.
        if (hr == S_OK || child.vt != VT_I4 || child.lVal != CHILDID_SELF || !value)
            return hr;
        // Wine's object has no value for a drop-down list: the chosen entry is what matters to the user.
        char text[PathBufSize];
        text[0] = 0;
        LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
        LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, (WPARAM)index, 0);
        if (index != CB_ERR && length != CB_ERR && length < (LRESULT)sizeof text)
            SendMessageA(list, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
        return ReturnText(text, value);
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR *text) { return inner->get_accDescription(child, text); }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT *role)
    {
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return inner->get_accRole(child, role);
        // Only the list itself is reported as a combo box; its items keep the roles the standard
        // object gives them.
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_COMBOBOX;
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT *state)
    {
        HRESULT hr = inner->get_accState(child, state);
        // Only a successful VT_I4 answer for the list itself is adjusted, so item states pass
        // through unchanged.
        if (hr == S_OK && state->vt == VT_I4 && child.vt == VT_I4 && child.lVal == CHILDID_SELF)
            state->lVal = WhileWindowBusy(GetParent(list), state->lVal);
        return hr;
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR *help) { return inner->get_accHelp(child, help); }
    STDMETHODIMP get_accHelpTopic(BSTR *file, VARIANT child, long *topic)
    {
        return inner->get_accHelpTopic(file, child, topic);
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR *keys) { return inner->get_accKeyboardShortcut(child, keys); }
    STDMETHODIMP get_accFocus(VARIANT *focus) { return inner->get_accFocus(focus); }
    STDMETHODIMP get_accSelection(VARIANT *selection) { return inner->get_accSelection(selection); }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR *action) { return inner->get_accDefaultAction(child, action); }
    STDMETHODIMP accSelect(long flags, VARIANT child) { return inner->accSelect(flags, child); }
    STDMETHODIMP accLocation(long *x, long *y, long *w, long *h, VARIANT child)
    {
        return inner->accLocation(x, y, w, h, child);
    }
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT *end) { return inner->accNavigate(direction, start, end); }
    STDMETHODIMP accHitTest(long x, long y, VARIANT *child) { return inner->accHitTest(x, y, child); }
    STDMETHODIMP accDoDefaultAction(VARIANT child)
    {
        // Follows the same rule as the window's own children: a disabled window lets a reader
        // reach the list but not act on it.
        if (!WindowTakesInput(GetParent(list)))
            return E_FAIL; // unavailable now
        return inner->accDoDefaultAction(child);
    }
    STDMETHODIMP put_accName(VARIANT child, BSTR name) { return inner->put_accName(child, name); }
    STDMETHODIMP put_accValue(VARIANT child, BSTR value) { return inner->put_accValue(child, value); }

private:
    HWND list;
    IAccessible *inner;
};

// The folder list's object: the system's standard one for the combo box, with our name and role.
static IAccessible *NewListAccessible(HWND list)
{
    // Each call builds a new standard object and a new wrapper. The caller owns the one reference
    // returned, or gets NULL when the standard object cannot be made.
    IAccessible *inner = NULL;
    if (FAILED(Acc.createStdAccessibleObject(list, OBJID_CLIENT, __uuidof(IAccessible), (void **)&inner)) || !inner)
        return NULL;
    ListAccessible *wrapper = new ListAccessible(list, inner);
    if (!wrapper)
        inner->Release();
    return wrapper;
}

// Once set, this also marks the list as subclassed, so DescribeFolderList does nothing on later
// calls.
static WNDPROC ListWindowProc; // the folder list's own window procedure, under our subclass

static LRESULT CALLBACK FolderListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the client object is replaced. Other object ids, and any request after a failed library
    // load, go to the list's own procedure.
    if (message == WM_GETOBJECT && (DWORD)lParam == (DWORD)OBJID_CLIENT && LoadAccLibrary()) {
        IAccessible *object = NewListAccessible(list);
        if (object) {
            // LresultFromObject takes its own reference for the reader. Releasing ours leaves the
            // reader as the only owner.
            LRESULT result = Acc.lresultFromObject(__uuidof(IAccessible), wParam, object);
            object->Release();
            return result;
        }
    }
    return CallWindowProcA(ListWindowProc, list, message, wParam, lParam);
}

void DescribeFolderList(HWND window)
{
    HWND list = FolderListOf(window);
    if (list && !ListWindowProc)
        ListWindowProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)FolderListProc);
}

// ---- the window's children: what it shows now, in reading order

enum ChildKind { ChildPrompt, ChildList, ChildElement, ChildHint };

struct AccChild {
    int kind;
    // Prompt, list and hint are told apart by kind alone, so element is left unset for them.
    JElement *element; // ChildElement only
};

// Room for the prompt, the list and the hint line, plus one entry per element slot.
enum { MaxChildren = ElementSlotCount + 3 };

// INSTALL stays listed, as unavailable, while no plug-in is ticked: the reader learns why it went.
static int Listed(int slot)
{
    JElement *element = ElementSlots[slot];
    return element && (element->shown || (slot == SlotInstall && !InstallDone));
}

// Before the install ends, the prompt is id 1, the list id 2 and the first listed element id 3.
// Once InstallDone is set, the prompt and list leave, so the same element becomes id 1 and readers
// must ask again.
static int CurrentChildren(AccChild *children)
{
    int n = 0;
    if (!InstallDone) {
        children[n++].kind = ChildPrompt;
        children[n++].kind = ChildList;
    }
    for (int i = 0; i < ElementOrderCount; i++) {
        if (!Listed(ElementOrder[i]))
            continue;
        children[n].kind = ChildElement;
        children[n++].element = ElementSlots[ElementOrder[i]];
    }
    char hint[ElementHintSize];
    // The hint line is a child only while ShownHint reports a text. When it goes, every later id
    // stays the same, since the hint comes last.
    if (!InstallDone && ShownHint(Canvas(), hint, sizeof hint))
        children[n++].kind = ChildHint;
    return n;
}

// Ids are 1-based positions among the current children. A return of 0 means the element is not
// listed now, and NotifyElement then raises no event.
long AccChildId(HWND, JElement *element)
{
    AccChild children[MaxChildren];
    int n = CurrentChildren(children);
    for (int i = 0; i < n; i++)
        if (children[i].kind == ChildElement && children[i].element == element)
            return i + 1;
    return 0;
}

static long ChildIdOfKind(int kind)
{
    AccChild children[MaxChildren];
    int n = CurrentChildren(children);
    for (int i = 0; i < n; i++)
        if (children[i].kind == kind)
            return i + 1;
    return 0;
}

static void PromptBounds(HWND window, RECT *area)
{
    SIZE extent = {0, 0};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, NormalFont);
    GetTextExtentPoint32A(dc, PromptText, lstrlenA(PromptText), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // The prompt's box is measured on each call from its text in NormalFont, so a changed
    // PromptText is placed correctly.
    SetRect(area, TextLeft, PromptTop + 4, TextLeft + extent.cx, PromptTop + 4 + extent.cy);
}

// A child's area in client coordinates.
static void ChildBounds(HWND window, const AccChild &child, RECT *area)
{
    switch (child.kind) {
    case ChildPrompt: PromptBounds(window, area); break;
    case ChildHint: *area = Canvas()->hintRect; break;
    case ChildList: {
        HWND list = FolderListOf(window);
        GetWindowRect(list, area);
        // GetWindowRect gives screen coordinates; mapping both corners brings them into the
        // window's client coordinates, like the other children's areas.
        MapWindowPoints(NULL, window, (POINT *)area, 2);
        break;
    }
    default: child.element->Bounds(area); break;
    }
    RECT client; // a reader gets no area outside the window (the finish picture's press margin)
    GetClientRect(window, &client);
    IntersectRect(area, area, &client);
}

// ---- the window's client object

class ClientAccessible final : public AccessibleObject {
public:
    // Holds no reference to window state. Each method rebuilds the children it needs, so one
    // object stays correct across screen changes.
    explicit ClientAccessible(HWND window) : window(window) {}

    // Readers use the IAccessible methods; no scripting through IDispatch.
    STDMETHODIMP GetTypeInfoCount(UINT *count)
    {
        if (count)
            *count = 0;
        return count ? S_OK : E_POINTER;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) { return E_NOTIMPL; }

    STDMETHODIMP get_accParent(IDispatch **parent)
    {
        if (!parent)
            return E_POINTER;
        *parent = NULL;
        // The parent is the system's object for the whole window frame, which the client area sits
        // inside.
        return Acc.accessibleObjectFromWindow(window, (DWORD)OBJID_WINDOW, __uuidof(IDispatch), (void **)parent);
    }
    STDMETHODIMP get_accChildCount(long *count)
    {
        if (!count)
            return E_POINTER;
        AccChild children[MaxChildren];
        *count = CurrentChildren(children);
        return S_OK;
    }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch **result)
    {
        if (!result)
            return E_POINTER;
        *result = NULL;
        AccChild c;
        // Self is no child: a reader asking for it gets E_INVALIDARG, as it does for an id beyond
        // the current children.
        if (!Resolve(child, &c) || IsSelf(child))
            return E_INVALIDARG;
        if (c.kind != ChildList)
            return S_FALSE; // a simple element: its parent answers for it
        *result = NewListAccessible(FolderListOf(window));
        return *result ? S_OK : E_FAIL;
    }
    STDMETHODIMP get_accName(VARIANT child, BSTR *name)
    {
        char text[ElementHintSize];
        AccChild c;
        if (!name)
            return E_POINTER;
        *name = NULL;
        if (IsSelf(child)) {
            // The window's own name is its title bar text, cut to ElementHintSize.
            GetWindowTextA(window, text, sizeof text);
            return ReturnText(text, name);
        }
        if (!Resolve(child, &c))
            return E_INVALIDARG;
        switch (c.kind) {
        case ChildPrompt: BufSet(text, sizeof text, PromptText); break;
        case ChildHint: ShownHint(Canvas(), text, sizeof text); break;
        case ChildList: PromptName(text, sizeof text); break;
        default: c.element->AccName(text, sizeof text); break;
        }
        return ReturnText(text, name);
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR *value)
    {
        char text[LinkAddressSize];
        AccChild c;
        if (!value)
            return E_POINTER;
        *value = NULL;
        if (IsSelf(child))
            return S_FALSE;
        if (!Resolve(child, &c))
            return E_INVALIDARG;
        // The list's value comes through a fresh ListAccessible, so the selected-entry fallback
        // applies here too.
        if (c.kind == ChildList)
            return WithList(child, [&](IAccessible *list, VARIANT self) { return list->get_accValue(self, value); });
        // The prompt and the hint line carry no value: the empty text turns into S_FALSE.
        text[0] = 0;
        if (c.kind == ChildElement)
            c.element->AccValue(text, sizeof text);
        return ReturnText(text, value);
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR *text) { return NoText(child, text); }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT *role)
    {
        AccChild c;
        if (!role)
            return E_POINTER;
        role->vt = VT_EMPTY;
        if (!IsSelf(child) && !Resolve(child, &c))
            return E_INVALIDARG;
        role->vt = VT_I4;
        if (IsSelf(child))
            role->lVal = ROLE_SYSTEM_DIALOG;
        else if (c.kind == ChildList)
            role->lVal = ROLE_SYSTEM_COMBOBOX;
        else if (c.kind == ChildElement)
            role->lVal = c.element->accRole;
        else
            role->lVal = ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT *state)
    {
        AccChild c;
        if (!state)
            return E_POINTER;
        state->vt = VT_EMPTY;
        if (!IsSelf(child) && !Resolve(child, &c))
            return E_INVALIDARG;
        if (!IsSelf(child) && c.kind == ChildList)
            return WithList(child, [&](IAccessible *list, VARIANT self) { return list->get_accState(self, state); });
        int bits;
        // An element's FOCUSED bit is dropped while keyboard focus is outside the window, for
        // example in the folder list. Self reads as focused only when no element holds the canvas
        // focus.
        int windowFocused = GetFocus() == window;
        if (IsSelf(child))
            bits = STATE_SYSTEM_FOCUSABLE | (windowFocused && !Canvas()->focus ? STATE_SYSTEM_FOCUSED : 0);
        else if (c.kind == ChildElement)
            bits = c.element->AccState() & ~(windowFocused ? 0 : STATE_SYSTEM_FOCUSED);
        else
            bits = STATE_SYSTEM_READONLY;
        state->vt = VT_I4;
        // Self keeps its bits as they are, so a busy window still reads as focusable.
        state->lVal = IsSelf(child) ? bits : WhileWindowBusy(window, bits);
        return S_OK;
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR *help) { return NoText(child, help); }
    STDMETHODIMP get_accHelpTopic(BSTR *file, VARIANT, long *topic)
    {
        if (file)
            *file = NULL;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR *keys) { return NoText(child, keys); }
    STDMETHODIMP get_accFocus(VARIANT *focus)
    {
        if (!focus)
            return E_POINTER;
        focus->vt = VT_EMPTY;
        HWND focused = GetFocus();
        HWND list = FolderListOf(window);
        // Focus in the list, or in a child window of it, is reported as the list's own object
        // rather than as an id.
        if (focused && (focused == list || IsChild(list, focused))) {
            focus->pdispVal = NewListAccessible(list);
            focus->vt = focus->pdispVal ? VT_DISPATCH : VT_EMPTY;
            return focus->pdispVal ? S_OK : E_FAIL;
        }
        // When focus is outside this window, the answer is S_FALSE with VT_EMPTY, meaning nothing
        // here has focus.
        if (focused != window)
            return S_FALSE;
        // A focused canvas element that is not listed now gives id 0, so the window itself is
        // reported.
        long id = Canvas()->focus ? AccChildId(window, Canvas()->focus) : 0;
        focus->vt = VT_I4;
        focus->lVal = id ? id : CHILDID_SELF;
        return S_OK;
    }
    STDMETHODIMP get_accSelection(VARIANT *selection)
    {
        if (!selection)
            return E_POINTER;
        selection->vt = VT_EMPTY;
        return S_FALSE;
    }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR *action)
    {
        AccChild c;
        if (!action)
            return E_POINTER;
        *action = NULL;
        if (IsSelf(child))
            return S_FALSE;
        if (!Resolve(child, &c))
            return E_INVALIDARG;
        if (c.kind == ChildList)
            return WithList(child, [&](IAccessible *list, VARIANT self) { return list->get_accDefaultAction(self, action); });
        if (c.kind != ChildElement || !c.element->active)
            return S_FALSE;
        return ReturnText(c.element->AccAction(), action);
    }
    STDMETHODIMP accSelect(long flags, VARIANT child)
    {
        AccChild c;
        if (IsSelf(child) || !Resolve(child, &c))
            return E_INVALIDARG;
        // Only a request to take focus is honoured, and only while the window takes input.
        // Selection flags alone give S_FALSE.
        if (!(flags & SELFLAG_TAKEFOCUS) || !WindowTakesInput(window))
            return S_FALSE;
        if (c.kind == ChildList) {
            FocusFolderList(window);
            return S_OK;
        }
        // Only active tab stops can take focus. The prompt, the hint line and inactive elements
        // give S_FALSE.
        if (c.kind != ChildElement || !c.element->tabStop || !c.element->active)
            return S_FALSE;
        FocusElement(window, c.element);
        return S_OK;
    }
    STDMETHODIMP accLocation(long *x, long *y, long *width, long *height, VARIANT child)
    {
        AccChild c;
        RECT area;
        if (!x || !y || !width || !height)
            return E_POINTER;
        if (IsSelf(child)) {
            GetClientRect(window, &area);
        } else {
            if (!Resolve(child, &c))
                return E_INVALIDARG;
            ChildBounds(window, c, &area);
        }
        // Readers expect screen coordinates, so the client-coordinate box is mapped back to the
        // screen.
        MapWindowPoints(window, NULL, (POINT *)&area, 2);
        *x = area.left;
        *y = area.top;
        *width = area.right - area.left;
        *height = area.bottom - area.top;
        return S_OK;
    }
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT *end)
    {
        if (!end)
            return E_POINTER;
        end->vt = VT_EMPTY;
        AccChild children[MaxChildren];
        int n = CurrentChildren(children);
        int to = -1; // index of the child reached
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD && n > 0)
                to = 0;
            else if (direction == NAVDIR_LASTCHILD && n > 0)
                to = n - 1;
        } else {
            // A start id is checked against the children now. An id remembered from before a
            // screen change may be out of range and gives E_INVALIDARG.
            if (start.vt != VT_I4 || start.lVal < 1 || start.lVal > n)
                return E_INVALIDARG;
            int from = start.lVal - 1;
            // NAVDIR_NEXT from the last child and NAVDIR_PREVIOUS from the first both reach -1,
            // and so give S_FALSE.
            if (direction == NAVDIR_NEXT)
                to = from + 1 < n ? from + 1 : -1;
            else if (direction == NAVDIR_PREVIOUS)
                to = from - 1;
            else if (direction >= NAVDIR_UP && direction <= NAVDIR_RIGHT)
                to = Nearest(children, n, from, direction);
        }
        if (to < 0)
            return S_FALSE;
        return ChildVariant(children[to], to, end);
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT *child)
    {
        if (!child)
            return E_POINTER;
        child->vt = VT_EMPTY;
        // Children are tried in reading order, and the first whose box holds the point wins. A
        // point inside the client area but on no child gives self; a point outside it gives
        // S_FALSE.
        POINT at = {x, y};
        ScreenToClient(window, &at);
        RECT client;
        GetClientRect(window, &client);
        if (!PtInRect(&client, at))
            return S_FALSE;
        AccChild children[MaxChildren];
        int n = CurrentChildren(children);
        for (int i = 0; i < n; i++) {
            RECT area;
            ChildBounds(window, children[i], &area);
            if (PtInRect(&area, at))
                return ChildVariant(children[i], i, child);
        }
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    STDMETHODIMP accDoDefaultAction(VARIANT child)
    {
        AccChild c;
        if (IsSelf(child))
            return DISP_E_MEMBERNOTFOUND;
        if (!Resolve(child, &c))
            return E_INVALIDARG;
        if (c.kind == ChildList)
            return WithList(child, [&](IAccessible *list, VARIANT self) { return list->accDoDefaultAction(self); });
        // The prompt, the hint line and elements with an empty action text have no default action.
        if (c.kind != ChildElement || !c.element->AccAction()[0])
            return DISP_E_MEMBERNOTFOUND;
        // While the window is disabled a reader still reaches it, inside the report's or the
        // browser's message loop: a press then would start a second install over the first.
        if (!WindowTakesInput(window))
            return E_FAIL; // unavailable now
        // Activate's own result decides between S_OK and E_FAIL.
        return c.element->Activate(window) ? S_OK : E_FAIL;
    }
    STDMETHODIMP put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
    STDMETHODIMP put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

private:
    static int IsSelf(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    // The child that child names now; 0 when it names none.
    int Resolve(const VARIANT &child, AccChild *c) const
    {
        if (child.vt != VT_I4)
            return 0;
        AccChild children[MaxChildren];
        int n = CurrentChildren(children);
        // Example: with five current children, an lVal of 0 or 6 names none, and so does any
        // VARIANT that is not VT_I4.
        if (child.lVal < 1 || child.lVal > n)
            return 0;
        *c = children[child.lVal - 1];
        return 1;
    }

    // Serves description, help and keyboard shortcut, which no child has: a valid id gives S_FALSE
    // with NULL text, and an invalid one gives E_INVALIDARG.
    HRESULT NoText(const VARIANT &child, BSTR *text) const
    {
        AccChild c;
        if (!text)
            return E_POINTER;
        *text = NULL;
        return IsSelf(child) || Resolve(child, &c) ? S_FALSE : E_INVALIDARG;
    }

    // Asks the folder list's own object about itself.
    template <class F> HRESULT WithList(const VARIANT &, F ask) const
    {
        // Builds a new list object for each question and releases it after ask returns. The
        // VARIANT argument is ignored, because the list is always asked about itself.
        IAccessible *list = NewListAccessible(FolderListOf(window));
        if (!list)
            return E_FAIL;
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        HRESULT hr = ask(list, self);
        list->Release();
        return hr;
    }

    // A child as a reader gets it: the folder list as its own object, an element by its id.
    HRESULT ChildVariant(const AccChild &c, int index, VARIANT *result) const
    {
        // The list is returned as its own object, so readers can reach its items. Any other child
        // is returned as its 1-based id.
        if (c.kind == ChildList) {
            result->pdispVal = NewListAccessible(FolderListOf(window));
            result->vt = result->pdispVal ? VT_DISPATCH : VT_EMPTY;
            return result->pdispVal ? S_OK : E_FAIL;
        }
        result->vt = VT_I4;
        result->lVal = index + 1;
        return S_OK;
    }

    // The child nearest to child from in direction (NAVDIR_UP, _DOWN, _LEFT, _RIGHT); -1 when none.
    int Nearest(const AccChild *children, int n, int from, long direction) const
    {
        RECT origin;
        ChildBounds(window, children[from], &origin);
        int best = -1;
        long bestDistance = 0;
        for (int i = 0; i < n; i++) {
            if (i == from)
                continue;
            RECT r;
            ChildBounds(window, children[i], &r);
            long along, across; // distance in the direction asked, and across it
            switch (direction) {
            // along is the gap from the origin's edge to the candidate's facing edge in the asked
            // direction; across is the offset of their left or top edges.
            case NAVDIR_UP: along = origin.top - r.bottom; across = r.left - origin.left; break;
            case NAVDIR_DOWN: along = r.top - origin.bottom; across = r.left - origin.left; break;
            case NAVDIR_LEFT: along = origin.left - r.right; across = r.top - origin.top; break;
            default: along = r.left - origin.right; across = r.top - origin.top; break;
            }
            // A child that overlaps the origin or lies behind it in the asked direction is
            // skipped.
            if (along < 0)
                continue;
            // The gap counts four times as much as the sideways offset. Example: going down from a
            // bottom edge at 40, a child with top 50 and left edges 30 apart scores 10*4+30 = 70.
            // A child straight below at top 70 scores 120, so the first one wins. On ties the
            // earlier child in reading order is kept.
            long distance = along * 4 + (across < 0 ? -across : across);
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    HWND window;
};

INT_PTR AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Only the client object is answered here. FALSE lets the dialog manager give the default
    // answer for any other id, or after a failed library load.
    if ((DWORD)lParam != (DWORD)OBJID_CLIENT || !LoadAccLibrary())
        return FALSE;
    // The new object starts with one reference, which is released once LresultFromObject has taken
    // its own.
    ClientAccessible *object = new ClientAccessible(window);
    if (!object)
        return FALSE;
    LRESULT result = Acc.lresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    // A dialog procedure's answer goes through DWLP_MSGRESULT; a value returned directly is lost.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, (LONG_PTR)result);
    // TRUE marks the message as handled, so the value in DWLP_MSGRESULT is the one returned.
    return TRUE;
}

// ---- events

void NotifyElement(HWND window, DWORD event, JElement *element)
{
    // An element that is not listed now has no id, so no event is raised for it.
    long id = AccChildId(window, element);
    if (id)
        NotifyWinEvent(event, window, OBJID_CLIENT, id);
}

// Kept so that a hint shown again with unchanged text raises no second event.
static char LastHint[ElementHintSize]; // the hint line's text readers were last told of

void NotifyHintLine(HWND window)
{
    char hint[ElementHintSize];
    ShownHint(Canvas(), hint, sizeof hint);
    if (lstrcmpA(hint, LastHint) == 0)
        return;
    BufSet(LastHint, sizeof LastHint, hint);
    // A new text is announced as a name change on the hint line's child. An empty hint removes
    // that child, so the whole tree is reported as reordered instead.
    if (hint[0])
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, ChildIdOfKind(ChildHint));
    else
        NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF); // the line left the tree
}

void NotifyScreenChanged(HWND window)
{
    // Clearing LastHint makes the next NotifyHintLine announce whatever hint the new screen shows,
    // even when its text matches the old one.
    LastHint[0] = 0;
    NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
}
