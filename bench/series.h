// A series of measured figures of a benchmark: median and range.
#pragma once

#include <algorithm>
#include <vector>

struct Series {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    double Median() const
    {
        // Sorts a copy, so v keeps the order of Add. An empty series gives 0, as Min and Max do.
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        if (s.empty())
            return 0;
        // An even count averages the two middle values: {1, 3, 5, 9} gives (3 + 5) / 2 = 4.
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};
