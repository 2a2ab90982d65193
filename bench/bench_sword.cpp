// Find All against the SWORD library, the search behind Linux Bible readers, on the same text: a module
// is made from the book's source with imp2vs (Leningrad versification, uncompressed) in the benchmark's
// folder, its vowel points and accents filtered out as its readers show it, and both search the whole
// book for the same word, in turns, in CPU time of this thread; the median of the per-round ratios.
// Built only where libsword-dev is installed (./dev bench installs it); the reader never needs it.
#include <swmgr.h>
#include <swmodule.h>
#include <listkey.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "bench/bench_env.h"
#include "core/state.h"
#include "platform/utf8.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "search/findall.h"
#include "search/findnext.h"

namespace {

constexpr int kRounds = 15;
const char* const kBookNames[] = {"Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy"};

// text.tsv (book, chapter, verse, text, para) as an imp file, one "$$$Book C:V" key a verse.
bool WriteImp(const std::string& source, const std::string& imp) {
    std::ifstream in(source);
    std::ofstream out(imp);
    if (!in || !out) return false;
    std::string line;
    int verses = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string book, chapter, verse, text;
        if (!std::getline(fields, book, '\t') || !std::getline(fields, chapter, '\t') ||
            !std::getline(fields, verse, '\t') || !std::getline(fields, text, '\t'))
            continue;
        const int b = atoi(book.c_str());
        if (b < 1 || b > 5) continue;
        out << "$$$" << kBookNames[b - 1] << " " << chapter << ":" << verse << "\n" << text << "\n";
        ++verses;
    }
    return verses > 0;
}

std::string MakeModule(const std::string& folder) {
    const std::string imp = folder + "/torah.imp";
    if (!WriteImp(std::string(BENCH_BOOK_DIR) + "/text.tsv", imp))
        BenchFailed("cannot read " BENCH_BOOK_DIR "/text.tsv");
    const std::string data = folder + "/modules/texts/rawtext/vellorabench/";
    const std::string command = "mkdir -p '" + folder + "/mods.d' '" + data + "' && imp2vs '" + imp +
                                "' -v Leningrad -o '" + data + "' > '" + folder + "/imp2vs.log' 2>&1";
    if (system(command.c_str()) != 0) BenchFailed("imp2vs failed (see " + folder + "/imp2vs.log)");
    std::ofstream conf(folder + "/mods.d/vellorabench.conf");
    conf << "[VelloraBench]\nDataPath=./modules/texts/rawtext/vellorabench/\nModDrv=RawText\nEncoding=UTF-8\nLang=he\n"
            "Direction=RtoL\nVersification=Leningrad\nSourceType=Plaintext\n"
            "GlobalOptionFilter=UTF8HebrewPoints\nGlobalOptionFilter=UTF8Cantillation\n";
    return folder;
}

}   // namespace

int main(int argc, char** argv) {
    const std::string folder = MakeBenchFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AppState.Instance = PlatformInit(argc, argv);
    RegisterProgramResources();
    if (!kBookIsReal) BenchFailed("the build compiled the sample book; SWORD is given the real text's source");

    MakeModule(folder);
    sword::SWMgr manager(folder.c_str());
    sword::SWModule* module = manager.getModule("VelloraBench");
    if (!module) BenchFailed("SWORD did not load the module made with imp2vs");
    manager.setGlobalOption("Hebrew Vowel Points", "Off");
    manager.setGlobalOption("Hebrew Cantillation", "Off");

    const std::u16string word = u"אברהם";
    const std::u16string stored(word.rbegin(), word.rend());
    uint8_t pattern[kPatternBytes] = {};
    MakePattern(stored.c_str(), kBaseUnicode, pattern);
    const std::string utf8 = ToUtf8(word.c_str());

    // Both must find the same verses, or the figure compares different work.
    FindAllResult found;
    FindAll(pattern, &found);
    const long swordVerses = module->search(utf8.c_str(), -1).getCount();
    printf("\"%s\": Find All %zu verses, SWORD phrase search %ld verses\n", utf8.c_str(), found.Verses.size(),
           swordVerses);
    if (long(found.Verses.size()) != swordVerses) BenchFailed("SWORD and Find All found different numbers of verses");

    const SideBySide t = TimeSideBySide(
        kRounds, [&] { module->search(utf8.c_str(), -1); },
        [&] {
            FindAllResult result;
            FindAll(pattern, &result);
        });
    printf(
        "whole-book search for \"%s\": Find All %.2f ms, SWORD phrase search %.2f ms (medians of %d rounds, CPU "
        "time)\n",
        utf8.c_str(), t.b * 1000, t.a * 1000, kRounds);
    ReportFigure("SWORD phrase search / Find All, whole book, \"" + utf8 + "\" (times faster)", t.ratio, 30, true);
    return 0;
}
