// Start-up timeline benchmark: launches timeline builds of the installer (timeline.cpp) in turn,
// RUNS times each after one warm-up, and prints, for every noted step, its median time since
// CreateProcess with the range, beside the moment this launcher saw the window visible. A
// program that writes no steps (the NSIS peer) gets that last row only.
// Usage: startup_bench RUNS OUTDIR EXE [EXE...]   (OUTDIR: a Windows folder for the mark files)
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/series.h"

namespace {

const int TimeoutMs = 20000;
const int HoldMs = 400; // after the window shows: the first paint is done well within this
const int SettleMs = 500; // quiet before each launch: the previous program's exit and the
                          // desktop's repaint behind its window are over

LONGLONG Counter()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double Ms(LONGLONG ticks)
{
    static LARGE_INTEGER freq = {};
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    return (double)ticks * 1000.0 / (double)freq.QuadPart;
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND w, LPARAM p)
{
    Search *s = (Search *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->pid || !IsWindowVisible(w))
        return TRUE;
    s->found = w;
    return FALSE;
}

// Phases of start-up, each taken per run between two noted steps (from "" = CreateProcess), so
// that the drift of process start-up does not move them.
struct Phase {
    const char *what, *from, *to;
};
const Phase Phases[] = {
    {"CreateProcess to our first code (Wine's process start, DLLs)", "", "static constructors (C runtime start-up)"},
    {"DialogBoxParamA to the start-up message (dialog, X window, common controls)", "> DialogBoxParamA",
        "> WM_INITDIALOG"},
    {"the start-up message (WM_INITDIALOG)", "> WM_INITDIALOG", "< WM_INITDIALOG"},
    {"- background picture (LoadBitmapA 222)", "> LoadBitmapA 222", "< LoadBitmapA 222"},
    {"- finish picture (LoadBitmapA 213)", "> LoadBitmapA 213", "< LoadBitmapA 213"},
    {"- host scan", "> ScanHostFolders", "< ScanHostFolders"},
    {"- focus off the list (BM_CLICK)", "> SendMessageA 245", "< SendMessageA 245"},
    {"end of the start-up message to the window seen", "< WM_INITDIALOG", "(launcher) window seen visible"},
    {"first paint cycle (its 50 ms pause included)", "> WM_PAINT 0", "< WM_PAINT"},
    {"- drawing (PaintElements)", "> PaintElements", "< PaintElements"},
    {"CreateProcess to the window seen", "", "(launcher) window seen visible"},
    {"CreateProcess to the end of the first paint", "", "< WM_PAINT"},
};
const int PhaseCount = sizeof Phases / sizeof Phases[0];

// The steps of one program, in the order of its first measured run.
struct Timeline {
    std::string exe;
    std::vector<std::string> order;
    std::map<std::string, Series> at;
    std::vector<std::string> countOrder;           // counted calls, in the order written
    std::map<std::string, Series> calls, callMs;    // per run: calls made, milliseconds inside
    Series phases[PhaseCount];                      // per run: each phase's milliseconds
    int failures = 0;
};

// One launch: returns false when the window never showed or no marks came back.
bool RunOnce(Timeline *t, const std::string &marks, bool keep)
{
    DeleteFileA(marks.c_str());
    SetEnvironmentVariableA("LV_TIMELINE_FILE", marks.c_str());
    char t0[32];
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + t->exe + "\"";
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    Sleep(SettleMs);
    LONGLONG start = Counter();
    _snprintf(t0, sizeof t0 - 1, "%I64d", start);
    t0[sizeof t0 - 1] = 0;
    SetEnvironmentVariableA("LV_TIMELINE_T0", t0);
    if (!CreateProcessA(t->exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, "C:\\", &si, &pi)) {
        fprintf(stderr, "cannot start %s: error %lu\n", t->exe.c_str(), GetLastError());
        return false;
    }
    if (GetEnvironmentVariableA("LV_TIMELINE_VERBOSE", NULL, 0)) // lets run.sh align Wine's own trace
        fprintf(stderr, "launch pid %04lx at %.3f ms of the counter: %s\n", pi.dwProcessId, Ms(start), t->exe.c_str());
    Search s = {pi.dwProcessId, 0};
    double seen = -1;
    while (Ms(Counter() - start) < TimeoutMs) {
        EnumWindows(FindVisible, (LPARAM)&s);
        if (s.found) {
            seen = Ms(Counter() - start);
            break;
        }
        Sleep(1);
    }
    if (s.found) {
        Sleep(HoldMs);
        PostMessageA(s.found, WM_COMMAND, IDCANCEL, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (seen < 0) {
        fprintf(stderr, "%s: no window\n", t->exe.c_str());
        return false;
    }
    if (!keep)
        return true;
    std::map<std::string, int> seenCount;
    std::vector<std::pair<std::string, double>> rows;
    char text[256];
    FILE *f = fopen(marks.c_str(), "r");
    while (f && fgets(text, sizeof text, f)) {
        if (text[0] == '=') { // "=<tab>what<tab>calls<tab>ms"
            char *what = strchr(text, '\t');
            char *calls = what ? strchr(what + 1, '\t') : NULL;
            char *ms = calls ? strchr(calls + 1, '\t') : NULL;
            if (!ms)
                continue;
            *calls = *ms = 0;
            std::string name = what + 1;
            if (!t->calls.count(name))
                t->countOrder.push_back(name);
            t->calls[name].v.push_back(atof(calls + 1));
            t->callMs[name].v.push_back(atof(ms + 1));
            continue;
        }
        char *tab = strchr(text, '\t');
        if (!tab)
            continue;
        *tab = 0;
        std::string what = tab + 1;
        while (!what.empty() && (what.back() == '\n' || what.back() == '\r'))
            what.pop_back();
        int n = ++seenCount[what];
        if (n > 1)
            what += " #" + std::to_string(n);
        rows.push_back({what, atof(text)});
    }
    if (f)
        fclose(f);
    rows.push_back({"(launcher) window seen visible", seen});
    std::sort(rows.begin(), rows.end(), [](const std::pair<std::string, double> &a, const std::pair<std::string, double> &b) {
        return a.second < b.second;
    });
    for (int i = 0; i < PhaseCount; i++) {
        double from = -1, to = -1;
        for (auto &r : rows) {
            if (!Phases[i].from[0] || r.first == Phases[i].from)
                from = Phases[i].from[0] ? r.second : 0;
            if (r.first == Phases[i].to && to < 0)
                to = r.second;
        }
        if (from >= 0 && to >= 0)
            t->phases[i].v.push_back(to - from);
    }
    for (auto &r : rows) {
        if (!t->at.count(r.first))
            t->order.push_back(r.first);
        t->at[r.first].v.push_back(r.second);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: startup_bench RUNS OUTDIR EXE [EXE...]\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    std::string out = argv[2];
    std::vector<Timeline> programs;
    for (int i = 3; i < argc; i++) {
        Timeline t;
        t.exe = argv[i];
        programs.push_back(t);
    }
    for (size_t p = 0; p < programs.size(); p++) // warm-up: DLLs and fonts into the server's caches
        RunOnce(&programs[p], out + "\\warmup.txt", false);
    for (int r = 0; r < runs; r++) // alternate, so that drift of the machine hits all alike
        for (size_t p = 0; p < programs.size(); p++)
            if (!RunOnce(&programs[p], out + "\\marks-" + std::to_string(p) + ".txt", true))
                programs[p].failures++;

    for (const Timeline &t : programs) {
        printf("\n%s: %d runs (after one warm-up), ms since CreateProcess, median (min-max); step = median of\n"
               "this row minus the row above\n\n",
            t.exe.c_str(), runs - t.failures);
        printf("| phase | ms, median of the per-run figures | range |\n|---|---|---|\n");
        for (int i = 0; i < PhaseCount; i++)
            if (!t.phases[i].v.empty())
                printf("| %s | %.1f | %.1f-%.1f |\n", Phases[i].what, t.phases[i].Median(), t.phases[i].Min(),
                    t.phases[i].Max());
        printf("\n| ms | range | step | what |\n|---|---|---|---|\n");
        double previous = 0;
        for (const std::string &what : t.order) {
            const Series &s = t.at.at(what);
            double m = s.Median();
            printf("| %.1f | %.1f-%.1f | %+.1f | %s%s |\n", m, s.Min(), s.Max(), m - previous, what.c_str(),
                (int)s.v.size() < runs - t.failures ? " (not every run)" : "");
            previous = m;
        }
        printf("\n| drawing call | calls | ms inside, median (min-max) |\n|---|---|---|\n");
        for (const std::string &name : t.countOrder) {
            const Series &ms = t.callMs.at(name);
            printf("| %s | %.0f | %.2f (%.2f-%.2f) |\n", name.c_str(), t.calls.at(name).Median(), ms.Median(), ms.Min(),
                ms.Max());
        }
        if (t.failures)
            printf("FAILED RUNS: %d\n", t.failures);
    }
    return 0;
}
