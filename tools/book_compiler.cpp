// The book compiler: source text -> BookCode chapter records and table of contents -> compressed
// resources, written as <out>/<id>.bin and as a generated source file that compiles them in.
//
//   vellora_bookc (--source DIR | --sample) --out DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "book/accents.h"
#include "book/letter_pairs.h"
#include "book/portions.h"
#include "book/records.h"
#include "book/scroll.h"
#include "text/bookcode.h"
#include "book/store.h"
#include "text/marks.h"
#include "tools/hebrew.h"
#include "tools/palmdoc.h"
#include "tools/source.h"

namespace {

constexpr int kChapters = 187;
constexpr uint16_t kTocResourceId = uint16_t(TocChapterNumber + kChapterResourceBase);
constexpr uint16_t kDivisionsResourceId = uint16_t(DivisionsChapterNumber + kChapterResourceBase);
constexpr uint16_t kLetterPairsResourceId = uint16_t(LetterPairsChapterNumber + kChapterResourceBase);
constexpr uint16_t kScrollResourceId = uint16_t(ScrollChapterNumber + kChapterResourceBase);
constexpr uint32_t kMaxStored = 0xFFFF;
const char32_t* const kChapterWord = U"\u05E4\u05E8\u05E7";   // "chapter"

struct Problems {
    std::string where;
    int count = 0;
};

void Report(void* context, const std::string& what) {
    auto* p = static_cast<Problems*>(context);
    printf("vellora_bookc: %s: %s\n", p->where.c_str(), what.c_str());
    ++p->count;
}

std::string VerseName(const SourceVerse& v) {
    static const char* const names[] = {"Gen", "Exod", "Lev", "Num", "Deut"};
    std::string book = v.book >= 1 && v.book <= 5 ? names[v.book - 1] : "Book " + std::to_string(v.book);
    return book + " " + std::to_string(v.chapter) + ":" + std::to_string(v.verse);
}

// Titles, numbers and table-of-contents texts: unpointed, display order.
std::vector<uint8_t> DisplayText(const std::u32string& logical, Problems* problems) {
    return ToDisplayOrder(EncodeLogical(logical, Report, problems));
}

void AppendRecord(std::vector<uint8_t>& out, uint8_t style, uint8_t second, const std::vector<uint8_t>& text) {
    out.push_back(style);
    out.push_back(second);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void AppendTocRecord(std::vector<uint8_t>& out, uint16_t entry, uint8_t style, uint8_t level,
                     const std::vector<uint8_t>& text) {
    out.push_back(uint8_t(entry & 0xFF));
    out.push_back(uint8_t(entry >> 8));
    out.push_back(style);
    out.push_back(level);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::u32string ChapterTitle(int chapterInBook) {
    return std::u32string(kChapterWord) + U' ' + HebrewNumber(chapterInBook);
}

struct Resource {
    uint16_t id;
    uint16_t first, last;
    std::vector<uint8_t> text;
    std::vector<uint8_t> stored;
};

// Section ids: book b is 0x3F00 + 16·b, its g-th group of ten chapters the ids after it.
uint16_t BookSectionId(int book) { return uint16_t(0x3F00 + 16 * book); }
uint16_t GroupSectionId(int book, int group) { return uint16_t(BookSectionId(book) + group); }

std::vector<uint8_t> BuildToc(const SourceText& source, Problems* problems) {
    std::vector<uint8_t> toc;
    int chapter = 0;
    for (const SourceBook& b : source.books) {
        AppendTocRecord(toc, TocSection | BookSectionId(b.number), TocShown | StyleLarge | StyleBold, 1,
                        DisplayText(b.name, problems));
        for (int first = 1, group = 1; first <= b.chapters; first += 10, ++group) {
            int last = std::min(first + 9, b.chapters);
            std::u32string range = HebrewNumber(first);
            if (last != first) range += U'-' + HebrewNumber(last);
            AppendTocRecord(toc, TocSection | GroupSectionId(b.number, group), 0x01, 2, DisplayText(range, problems));
            for (int c = first; c <= last; ++c)
                AppendTocRecord(toc, uint16_t(TocChapter | ++chapter), 0x01, 3, DisplayText(ChapterTitle(c), problems));
        }
    }
    toc.insert(toc.end(), 5, 0);
    return toc;
}

// The side table of portions, aliyot and paragraph breaks (its format is in book/portions.h).
bool BuildDivisions(const SourceText& source, std::vector<uint8_t>* out) {
    std::vector<int> firstChapter;   // the reader's number of each book's first chapter
    int chapters = 0;
    for (const SourceBook& b : source.books) {
        firstChapter.push_back(chapters + 1);
        chapters += b.chapters;
    }
    int breaks = 0;
    for (const SourceVerse& v : source.verses) breaks += v.paragraph ? 1 : 0;
    if (source.portions.size() > size_t(kMaxPortions) || breaks > kMaxParagraphBreaks) {
        printf("vellora_bookc: %zu portions and %d paragraph breaks; the reader takes %d and %d\n",
               source.portions.size(), breaks, kMaxPortions, kMaxParagraphBreaks);
        return false;
    }
    std::vector<uint8_t>& t = *out;
    t = {kDivisionsFormat, uint8_t(source.portions.size()), uint8_t(breaks & 0xFF), uint8_t(breaks >> 8)};
    for (const SourcePortion& p : source.portions) {
        t.push_back(uint8_t(p.number));
        t.push_back(uint8_t(p.book));
        for (const SourceRange& r : p.ranges) {
            const bool none = r.firstChapter == 0;
            const int base = firstChapter[size_t(p.book - 1)] - 1;
            t.push_back(uint8_t(none ? 0 : base + r.firstChapter));
            t.push_back(uint8_t(r.firstVerse));
            t.push_back(uint8_t(none ? 0 : base + r.lastChapter));
            t.push_back(uint8_t(r.lastVerse));
        }
        t.insert(t.end(), p.hebrewName.begin(), p.hebrewName.end());
        t.push_back(0);
        t.insert(t.end(), p.englishName.begin(), p.englishName.end());
        t.push_back(0);
    }
    for (const SourceVerse& v : source.verses) {
        if (!v.paragraph) continue;
        t.push_back(uint8_t(firstChapter[size_t(v.book - 1)] + v.chapter - 1));
        t.push_back(uint8_t(v.verse));
        t.push_back(uint8_t(v.paragraph));
    }
    t.push_back(0);
    return true;
}

void IgnoreProblem(void*, const std::string&) {}

// The verse's scroll letters as a verse record's text (the upper dots have no code and pair nothing).
std::vector<uint8_t> ScrollRecordText(const SourceVerse& v) {
    std::u32string letters = ScrollLetters(v);
    std::erase(letters, char32_t(0x05C4));
    return ToDisplayOrder(EncodeLogical(HebrewNumber(v.verse) + U' ' + letters, IgnoreProblem, nullptr));
}

// The scroll layer's entries for one verse (the format is in book/scroll.h).
void AppendScrollEntries(std::vector<uint8_t>& t, int chapter, const SourceVerse& v) {
    for (const SourceKetiv& k : v.ketiv) {
        t.insert(t.end(), {uint8_t(chapter), uint8_t(v.verse), kScrollKetiv, uint8_t(k.word), uint8_t(k.readWords),
                           uint8_t(k.written.size())});
        for (const char32_t c : k.written) t.push_back(LetterCode(char16_t(c)));
    }
    for (const int letter : v.large)
        t.insert(t.end(), {uint8_t(chapter), uint8_t(v.verse), kScrollLarge, uint8_t(letter >> 8), uint8_t(letter)});
}

// The letter pairs of every chapter, from the chapter texts as the reader expands them, and from their
// scroll's letters, which a search finds while the points are hidden (the format is in
// book/letter_pairs.h).
std::vector<uint8_t> BuildLetterPairs(const std::vector<Resource>& chapters, const std::vector<Resource>& scrolls) {
    std::vector<uint8_t> t = {kLetterPairsFormat, uint8_t(chapters.size())};
    for (size_t k = 0; k < chapters.size(); ++k) {
        const Resource& r = chapters[k];
        LetterPairs pairs{};
        AddChapterPairs(r.text.data(), uint32_t(r.text.size()), &pairs);
        AddChapterPairs(scrolls[k].text.data(), uint32_t(scrolls[k].text.size()), &pairs);
        for (const uint32_t row : pairs.Follows)
            for (int shift = 0; shift < 32; shift += 8) t.push_back(uint8_t(row >> shift));
    }
    return t;
}

void PutBigEndian16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

bool Store(Resource& r) {
    std::vector<uint8_t> packed = CompressPalmDoc(r.text);
    uint32_t payload = uint32_t(packed.size()) + kCompressionHeaderSize + kContainerTrailerSize;
    if (r.text.size() > kMaxStored || payload > kMaxStored) {
        printf("vellora_bookc: resource %u is too large (%zu bytes expanded)\n", r.id, r.text.size());
        return false;
    }
    PutBigEndian16(r.stored, payload);
    PutBigEndian16(r.stored, r.first);
    PutBigEndian16(r.stored, r.last);
    PutBigEndian16(r.stored, uint32_t(packed.size()));
    PutBigEndian16(r.stored, uint32_t(r.text.size()));
    r.stored.insert(r.stored.end(), packed.begin(), packed.end());
    r.stored.insert(r.stored.end(), kContainerTrailerSize, 0);
    return true;
}

std::string AssemblerString(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(f);
}

// The generated source pulls each .bin in with .incbin, which compiles in no time whatever its size.
bool WriteTables(const std::string& outDir, const std::vector<Resource>& resources, bool real) {
    std::string s =
        "// Generated by vellora_bookc: the compiled-in book. Do not edit.\n#include \"resources/tables.h\"\n\n";
    s += "asm(\".section .rodata.vellora_book,\\\"a\\\"\\n\"\n";
    for (const Resource& r : resources) {
        std::string sym = "vellora_book_" + std::to_string(r.id);
        s += "    \".globl " + sym + "\\n.hidden " + sym + "\\n.balign 4\\n" + sym + ":\\n\"\n";
        std::string path = AssemblerString(outDir + "/" + std::to_string(r.id) + ".bin");
        s += "    \".incbin \\\"" + AssemblerString(path) + "\\\"\\n\"\n";
    }
    s += "    \".previous\\n\");\n\n";
    for (const Resource& r : resources)
        s += "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char vellora_book_" +
             std::to_string(r.id) + "[];\n";
    s += "\nconst ResourceEntry kBookResources[] = {\n";
    for (const Resource& r : resources)
        s += "    {uint16_t(RT_RCDATA), " + std::to_string(r.id) + ", vellora_book_" + std::to_string(r.id) + ", " +
             std::to_string(r.stored.size()) + "},\n";
    s += "};\nconst size_t kBookResourceCount = " + std::to_string(resources.size()) + ";\n";
    s += std::string("const bool kBookIsReal = ") + (real ? "true" : "false") + ";\n";
    return WriteFile(outDir + "/book_resources.cpp", s.data(), s.size());
}

int Usage() {
    fprintf(stderr, "usage: vellora_bookc (--source DIR | --sample) --out DIR\n");
    return 2;
}

}   // namespace

int main(int argc, char** argv) {
    std::string sourceDir, outDir;
    bool sample = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--source" && i + 1 < argc) sourceDir = argv[++i];
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--sample") sample = true;
        else return Usage();
    }
    if (outDir.empty() || sample == !sourceDir.empty()) return Usage();

    SourceText source;
    if (sample) {
        printf("vellora_bookc: no book source given: building the SYNTHETIC SAMPLE BOOK, not the real text\n");
        source = MakeSampleBook();
        AddSampleMarks(&source);
        AddSampleScroll(&source);
        std::string error;
        if (!CheckPortions(source, &error, "sample portions")) {
            fprintf(stderr, "vellora_bookc: %s\n", error.c_str());
            return 1;
        }
    } else {
        std::string error;
        bool found = false;
        if (!ReadBookSource(sourceDir, &source, &error) || !ReadPortions(sourceDir, &source, &found, &error) ||
            !ReadAccents(sourceDir, &source, &error) || !ReadScroll(sourceDir, &source, &error)) {
            fprintf(stderr, "vellora_bookc: %s\n", error.c_str());
            return 1;
        }
        if (!found) printf("vellora_bookc: no portions.tsv in %s: the reader shows no portions\n", sourceDir.c_str());
    }
    int total = 0;
    for (const SourceBook& b : source.books) total += b.chapters;
    if (total != kChapters) {
        fprintf(stderr, "vellora_bookc: the books have %d chapters, the reader shows %d\n", total, kChapters);
        return 1;
    }

    std::vector<Resource> resources, marks, scrolls;
    Resource scrollLayer{kScrollResourceId, 1, 255, {kScrollFormat}, {}};
    Problems problems;
    size_t markCount = 0;
    size_t next = 0;
    int chapter = 0;
    for (const SourceBook& b : source.books) {
        problems.where = "title of book " + std::to_string(b.number);
        std::vector<uint8_t> name = DisplayText(b.name, &problems);
        for (int c = 1; c <= b.chapters; ++c) {
            Resource r{uint16_t(kChapterResourceBase + ++chapter), uint16_t(chapter), uint16_t(chapter), {}, {}};
            Resource m{uint16_t(kChapterResourceBase + kMarksChapterBase + chapter),
                       uint16_t(chapter),
                       uint16_t(chapter),
                       {kChapterMarksFormat, 0},
                       {}};
            AppendRecord(r.text, FirstTitleStyle, 0, name);
            AppendRecord(r.text, SecondTitleStyle, 0, DisplayText(ChapterTitle(c), &problems));
            Resource scroll{0, 0, 0, {}, {}};
            size_t verses = 0;
            for (; next < source.verses.size() && source.verses[next].book == b.number &&
                   source.verses[next].chapter == c;
                 ++next) {
                const SourceVerse& v = source.verses[next];
                problems.where = VerseName(v);
                std::u32string line = HebrewNumber(v.verse) + U' ' + v.text;   // the number hangs
                AppendRecord(r.text, v.paragraph == 'P' ? BodyStyleParagraphEnd : BodyStyle, BodySecondByte,
                             ToDisplayOrder(EncodeLogical(line, Report, &problems)));
                AppendRecord(scroll.text, BodyStyle, BodySecondByte, ScrollRecordText(v));
                AppendScrollEntries(scrollLayer.text, chapter, v);
                const std::vector<uint8_t> verseMarks = EncodeVerseMarks(v.accented);
                m.text.insert(m.text.end(), verseMarks.begin(), verseMarks.end());
                for (const char32_t c : v.accented) markCount += MarkCode(c) ? 1 : 0;
                ++verses;
            }
            if (verses == 0) {
                fprintf(stderr, "vellora_bookc: book %d chapter %d has no verses\n", b.number, c);
                return 1;
            }
            r.text.insert(r.text.end(), 3, 0);   // the end of the stream, then two spare zero bytes
            if (verses > 255) {
                fprintf(stderr, "vellora_bookc: book %d chapter %d has more than 255 verses\n", b.number, c);
                return 1;
            }
            m.text[1] = uint8_t(verses);
            resources.push_back(std::move(r));
            marks.push_back(std::move(m));
            scroll.text.insert(scroll.text.end(), 3, 0);
            scrolls.push_back(std::move(scroll));
        }
    }
    Resource pairs{kLetterPairsResourceId, 1, 255, BuildLetterPairs(resources, scrolls), {}};
    scrollLayer.text.push_back(0);
    problems.where = "table of contents";
    resources.push_back(Resource{kTocResourceId, 1, 255, BuildToc(source, &problems), {}});
    Resource divisions{kDivisionsResourceId, 1, 255, {}, {}};
    if (!BuildDivisions(source, &divisions.text)) return 1;
    resources.push_back(std::move(divisions));
    resources.push_back(std::move(pairs));
    size_t written = 0, large = 0;
    for (const SourceVerse& v : source.verses) {
        written += v.ketiv.size();
        large += v.large.size();
    }
    printf("vellora_bookc: scroll layer: %zu written forms, %zu large letters, %zu bytes\n", written, large,
           scrollLayer.text.size());
    resources.push_back(std::move(scrollLayer));
    const size_t markResources = marks.size();
    resources.insert(resources.end(), std::make_move_iterator(marks.begin()), std::make_move_iterator(marks.end()));

    size_t expanded = 0, stored = 0, marksStored = 0;
    for (size_t k = 0; k < resources.size(); ++k) {
        Resource& r = resources[k];
        if (!Store(r)) return 1;
        expanded += r.text.size();
        stored += r.stored.size() - kContainerOverhead;
        if (k >= resources.size() - markResources) marksStored += r.stored.size();
        if (!WriteFile(outDir + "/" + std::to_string(r.id) + ".bin", r.stored.data(), r.stored.size())) {
            fprintf(stderr, "vellora_bookc: cannot write into %s\n", outDir.c_str());
            return 1;
        }
    }
    if (!WriteTables(outDir, resources, !sample)) {
        fprintf(stderr, "vellora_bookc: cannot write %s/book_resources.cpp\n", outDir.c_str());
        return 1;
    }
    printf(
        "vellora_bookc: %s: %zu resources, %zu bytes of text compressed to %zu bytes; %d marks or characters mapped "
        "(listed above); %zu portions%s\n",
        sample ? "sample book" : "real book", resources.size(), expanded, stored, problems.count,
        source.portions.size(), sample ? " (generated sample portions)" : "");
    printf("vellora_bookc: cantillation layer: %zu marks in %zu resources of %zu bytes stored (%.2f bytes a mark)\n",
           markCount, markResources, marksStored, markCount ? double(marksStored) / double(markCount) : 0.0);
    return 0;
}
