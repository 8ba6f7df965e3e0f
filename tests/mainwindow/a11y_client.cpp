// A small accessibility client, as a screen reader reads a window through Microsoft Active
// Accessibility, run in its own process (built 32- and 64-bit). It writes what it read to OUT,
// one record a line, fields split by '|':
// HWND is the window's handle in hexadecimal, or title:TEXT.
//   a11y_client OUT tree HWND            self|role|name|state|count, then per child
//                                        child|id|role|name|value|state|x,y,w,h|action
//                                        (location in the window's client coordinates), then focus|name
//   a11y_client OUT do HWND NAME         do|hresult of accDoDefaultAction on the child named NAME
//   a11y_client OUT select HWND NAME     select|hresult of accSelect(SELFLAG_TAKEFOCUS)
//   a11y_client OUT hit HWND X Y         hit|name of the child at client point (X, Y)
//   a11y_client OUT nav HWND NAME DIR    nav|name of the child reached from NAME in NAVDIR DIR
//   a11y_client OUT watch HWND READY STOP  event|kind|name|state for every focus, state, name and
//                                        reorder event of the window until event STOP is set
// Exit codes: 0 done, 1 no accessible object, 2 usage, 3 no such child.
#include <windows.h>
#include <oleacc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE *Out;
static HWND Target;

static void Utf8(BSTR text, char *out, int cchOut)
{
    out[0] = 0;
    if (text)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out, cchOut, NULL, NULL);
}

struct Node {
    IAccessible *object; // owns a reference
    VARIANT child;       // CHILDID_SELF of object, or a simple child's id
};

static VARIANT Self()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

static void Name(const Node &n, char *out, int cchOut)
{
    BSTR text = NULL;
    n.object->get_accName(n.child, &text);
    Utf8(text, out, cchOut);
    SysFreeString(text);
    for (char *p = out; *p; p++)
        if (*p == '|' || *p == '\n')
            *p = ' ';
}

static void Describe(const Node &n, long id)
{
    char name[512], value[512] = "", action[128] = "";
    Name(n, name, sizeof name);
    BSTR text = NULL;
    if (n.object->get_accValue(n.child, &text) == S_OK)
        Utf8(text, value, sizeof value);
    SysFreeString(text);
    text = NULL;
    if (n.object->get_accDefaultAction(n.child, &text) == S_OK)
        Utf8(text, action, sizeof action);
    SysFreeString(text);
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    n.object->get_accRole(n.child, &role);
    n.object->get_accState(n.child, &state);
    long x = 0, y = 0, w = 0, h = 0;
    n.object->accLocation(&x, &y, &w, &h, n.child);
    POINT origin = {0, 0};
    ClientToScreen(Target, &origin);
    fprintf(Out, "child|%ld|%ld|%s|%s|%lx|%ld,%ld,%ld,%ld|%s\n", id, role.vt == VT_I4 ? role.lVal : -1L, name,
            value, state.vt == VT_I4 ? state.lVal : 0L, x - origin.x, y - origin.y, w, h, action);
}

// The node a VARIANT from a parent names: a full object (VT_DISPATCH) or a simple child of parent.
static bool NodeOf(IAccessible *parent, const VARIANT &v, Node *n)
{
    if (v.vt == VT_DISPATCH && v.pdispVal) {
        if (FAILED(v.pdispVal->QueryInterface(__uuidof(IAccessible), (void **)&n->object)))
            return false;
        n->child = Self();
        return true;
    }
    if (v.vt != VT_I4)
        return false;
    parent->AddRef();
    n->object = parent;
    n->child = v;
    return true;
}

static int Children(IAccessible *root, VARIANT *kids, long max)
{
    long count = 0, got = 0;
    root->get_accChildCount(&count);
    if (count > max)
        count = max;
    if (FAILED(AccessibleChildren(root, 0, count, kids, &got)))
        return 0;
    return (int)got;
}

// The child of root named name; its position (1-based) in id.
static bool FindChild(IAccessible *root, const char *name, Node *found, long *id)
{
    VARIANT kids[64];
    int n = Children(root, kids, 64);
    bool ok = false;
    for (int i = 0; i < n; i++) {
        Node node;
        if (!ok && NodeOf(root, kids[i], &node)) {
            char text[512];
            Name(node, text, sizeof text);
            if (strcmp(text, name) == 0) {
                *found = node;
                *id = i + 1;
                ok = true;
            } else {
                node.object->Release();
            }
        }
        VariantClear(&kids[i]);
    }
    return ok;
}

static void Tree(IAccessible *root)
{
    Node self = {root, Self()};
    char name[512];
    Name(self, name, sizeof name);
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    root->get_accRole(self.child, &role);
    root->get_accState(self.child, &state);
    long count = 0;
    root->get_accChildCount(&count);
    fprintf(Out, "self|%ld|%s|%lx|%ld\n", role.lVal, name, state.vt == VT_I4 ? state.lVal : 0L, count);
    VARIANT kids[64];
    int n = Children(root, kids, 64);
    for (int i = 0; i < n; i++) {
        Node node;
        if (NodeOf(root, kids[i], &node)) {
            Describe(node, i + 1);
            node.object->Release();
        }
        VariantClear(&kids[i]);
    }
    VARIANT focus;
    VariantInit(&focus);
    char focused[512] = "";
    Node node;
    if (root->get_accFocus(&focus) == S_OK && NodeOf(root, focus, &node)) {
        Name(node, focused, sizeof focused);
        node.object->Release();
    }
    VariantClear(&focus);
    fprintf(Out, "focus|%s\n", focused);
}

static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    if (hwnd != Target && !IsChild(Target, hwnd))
        return;
    const char *kind = event == EVENT_OBJECT_FOCUS ? "focus" : event == EVENT_OBJECT_STATECHANGE ? "state"
                     : event == EVENT_OBJECT_NAMECHANGE ? "name" : event == EVENT_OBJECT_REORDER ? "reorder" : 0;
    if (!kind)
        return;
    IAccessible *acc = NULL;
    VARIANT v;
    VariantInit(&v);
    char name[512] = "";
    long state = 0;
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &acc, &v)) && acc) {
        Node n = {acc, v};
        Name(n, name, sizeof name);
        VARIANT s;
        VariantInit(&s);
        if (acc->get_accState(v, &s) == S_OK && s.vt == VT_I4)
            state = s.lVal;
        acc->Release();
    }
    fprintf(Out, "event|%s|%s|%lx|%s\n", kind, name, state, hwnd == Target ? "window" : "control");
    fflush(Out);
}

static int Watch(const char *ready, const char *stop)
{
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE stopEvent = OpenEventA(SYNCHRONIZE, FALSE, stop);
    if (!readyEvent || !stopEvent)
        return 2;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_NAMECHANGE, NULL, OnEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT);
    SetEvent(readyEvent);
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &stopEvent, FALSE, 30000, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    UnhookWinEvent(hook);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Out = fopen(argv[1], "wb"); // lines end in \n alone
    if (!Out)
        return 2;
    // HWND: the window's handle in hexadecimal, or "title:TEXT" for the top-level window of that title.
    Target = strncmp(argv[3], "title:", 6) == 0 ? FindWindowA(NULL, argv[3] + 6)
                                                  : (HWND)(ULONG_PTR)strtoull(argv[3], NULL, 16);
    CoInitialize(NULL);
    const char *command = argv[2];
    if (strcmp(command, "watch") == 0) {
        int code = argc >= 6 ? Watch(argv[4], argv[5]) : 2;
        fclose(Out);
        return code;
    }
    IAccessible *root = NULL;
    HRESULT hr = AccessibleObjectFromWindow(Target, OBJID_CLIENT, __uuidof(IAccessible), (void **)&root);
    if (FAILED(hr) || !root) {
        fprintf(Out, "error|no accessible object for %p: %lx\n", (void *)Target, (long)hr);
        fclose(Out);
        return 1;
    }
    int code = 0;
    Node node;
    long id = 0;
    if (strcmp(command, "tree") == 0) {
        Tree(root);
    } else if ((strcmp(command, "do") == 0 || strcmp(command, "select") == 0) && argc >= 5) {
        if (FindChild(root, argv[4], &node, &id)) {
            HRESULT hr = command[0] == 'd' ? node.object->accDoDefaultAction(node.child)
                                           : node.object->accSelect(SELFLAG_TAKEFOCUS, node.child);
            fprintf(Out, "%s|%lx\n", command, (long)hr);
            node.object->Release();
        } else {
            code = 3;
        }
    } else if (strcmp(command, "hit") == 0 && argc >= 6) {
        POINT p = {atoi(argv[4]), atoi(argv[5])};
        ClientToScreen(Target, &p);
        VARIANT v;
        VariantInit(&v);
        char name[512] = "";
        if (root->accHitTest(p.x, p.y, &v) == S_OK && NodeOf(root, v, &node)) {
            Name(node, name, sizeof name);
            node.object->Release();
        }
        VariantClear(&v);
        fprintf(Out, "hit|%s\n", name);
    } else if (strcmp(command, "nav") == 0 && argc >= 6) {
        if (FindChild(root, argv[4], &node, &id)) {
            VARIANT start, end;
            VariantInit(&start);
            VariantInit(&end);
            start.vt = VT_I4;
            start.lVal = id;
            char name[512] = "";
            Node reached;
            if (root->accNavigate(atoi(argv[5]), start, &end) == S_OK && NodeOf(root, end, &reached)) {
                Name(reached, name, sizeof name);
                reached.object->Release();
            }
            VariantClear(&end);
            fprintf(Out, "nav|%s\n", name);
            node.object->Release();
        } else {
            code = 3;
        }
    } else {
        code = 2;
    }
    root->Release();
    fclose(Out);
    return code;
}
