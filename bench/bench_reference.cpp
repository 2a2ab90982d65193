// Reading a reference is in proportion to its length: a text of 32,000 words against one of 1,000, both
// parsed side by side (CPU time of this thread). Work in proportion gives about 32; work that grows with
// the square of the length (every run of leading words joined and compared) gives about 1,000.
#include <cstdio>
#include <string>
#include "bench/bench_env.h"
#include "book/reference.h"
#include "platform/platform.h"
#include "resources/tables.h"

namespace {

std::u16string Words(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) text += u"Gen ";
    return text;
}

}   // namespace

int main(int argc, char** argv) {
    MakeBenchFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInit(argc, argv);
    RegisterProgramResources();
    BookIndex index;
    if (!LoadBookIndex(&index)) BenchFailed("the book has no table of contents");

    constexpr int kShort = 1000, kLong = 32000;
    const std::u16string shortText = Words(kShort), longText = Words(kLong);
    ReferenceRec out;
    auto parse = [&](const std::u16string& text, int times) {
        for (int i = 0; i < times; ++i)
            if (ParseReference(text.c_str(), &index, 0, &out) == ReferenceOk)
                BenchFailed("a run of book names was taken");
    };
    const SideBySide r = TimeSideBySide(
        9, [&] { parse(longText, 1); }, [&] { parse(shortText, 1); });
    printf("\nParsing %d words against %d words (CPU time): %.4f s against %.5f s\n", kLong, kShort, r.a, r.b);
    // In proportion: 32; twice that leaves room for the machine's noise, far below the square's 1,000.
    ReportFigure("reference_32000_vs_1000_words", r.ratio, 2.0 * kLong / kShort);
    return 0;
}
