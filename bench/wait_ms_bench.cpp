// How long wait_ms() really pauses, against what was asked and against a plain sleep_for() of
// the same length measured in the same run.
//
//     build/bench/wait_ms_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "helpers/helpers.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <typename Pause>
std::vector<double> measure(Pause pause, int rounds) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        pause();
        ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::printf("%8s %10s %10s %10s %10s %8s %6s\n", "asked", "min", "median", "max", "sleep_for",
                "ratio", "short");
    for (const int asked : {-1, 0, 1, 2, 5, 10, 20, 50, 100}) {
        const auto waited = measure([asked] { wait_ms(asked); }, rounds);
        const auto baseline = measure(
            [asked] { std::this_thread::sleep_for(std::chrono::milliseconds(std::max(asked, 0))); },
            rounds);
        const double median = waited[waited.size() / 2];
        const double base_median = baseline[baseline.size() / 2];
        const auto shorter =
            std::count_if(waited.begin(), waited.end(), [asked](double m) { return m < asked; });
        std::printf("%8d %10.3f %10.3f %10.3f %10.3f %8.3f %6ld\n", asked, waited.front(), median,
                    waited.back(), base_median, base_median > 0 ? median / base_median : 0.0,
                    static_cast<long>(shorter));
    }
    return 0;
}
