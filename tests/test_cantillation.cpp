// The marks on the page: every glyph of an accented word stands where HarfBuzz puts it for the word alone
// (hb-shape, HarfBuzz's own tool, as the outside oracle), in fonts that draw the marks.
#include <gtest/gtest.h>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "book/store.h"
#include "platform/internal.h"
#include "platform/shaped.h"
#include "platform/utf8.h"
#include "resources/tables.h"
#include "tests/view_fixture.h"
#include "text/marks.h"
#include "view/accented.h"

namespace {

using namespace fixture;

struct Glyph {
    uint32_t id;
    double x, y;
    double inkTop = 0, inkBottom = 0;   // on the page; equal for a glyph without ink
    bool mirrored = false;              // drawn turned left for right
};

std::vector<Glyph> g_recorded;
int g_recordedPixels = 0;

void RecordRun(const QGlyphRun& run, QRgb, const QTransform& transform) {
    const auto ids = run.glyphIndexes();
    const auto at = run.positions();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QRectF ink = run.rawFont().pathForGlyph(ids[i]).boundingRect();
        g_recorded.push_back(
            {ids[i], at[i].x(), at[i].y(), at[i].y() + ink.top(), at[i].y() + ink.bottom(), transform.m11() < 0});
    }
    g_recordedPixels = int(std::lround(run.rawFont().pixelSize()));
}

// The first glyph drawn on a line whose ink reaches beyond the line, the lines painted from the row first
// on down: a glyph's line is the one its origin lies in. Empty when every glyph's ink stays in its line, so
// that no line's ink meets its neighbour's.
std::string InkBeyondItsLine(const ReadingView* view, int firstRow) {
    int y = view->TextArea.Top;
    for (int r = firstRow; r < view->LineCount && y < view->TextArea.Top + view->TextArea.Height; ++r) {
        const LineEntry& row = view->Lines[r];
        for (const Glyph& g : g_recorded) {
            if (g.y < y || g.y >= y + row.Height || g.inkTop == g.inkBottom) continue;
            if (g.inkTop < y || g.inkBottom > y + row.Height)
                return "row " + std::to_string(r) + " [" + std::to_string(y) + ", " + std::to_string(y + row.Height) +
                       "): glyph " + std::to_string(g.id) + " inks " + std::to_string(g.inkTop) + " to " +
                       std::to_string(g.inkBottom);
        }
        y += row.Height * ((row.Style & StyleExtraLine) ? 2 : 1);
    }
    return "";
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    if (p) pclose(p);
    return out;
}

std::string FontFile(const std::string& family) {
    std::string file = Output("fc-match -f '%{file}' '" + family + ":style=Regular'");
    return file.find(".tt") != std::string::npos || file.find(".otf") != std::string::npos ? file : "";
}

// hb-shape's glyphs for one word, each at its pen position (offset included), in pixels from the first
// glyph's. Shaped a hundred times larger, so its whole units are hundredths of a pixel here.
std::vector<Glyph> HarfBuzzGlyphs(const std::string& file, int pixels, const std::string& word) {
    const std::string out = Output("hb-shape --no-glyph-names --font-size=" + std::to_string(pixels * 100) + " '" +
                                   file + "' '" + word + "'");
    std::vector<Glyph> glyphs;
    double pen = 0;
    for (size_t at = out.find_first_of("[|"); at != std::string::npos; at = out.find('|', at + 1)) {
        unsigned id = 0, cluster = 0;
        int dx = 0, dy = 0, advance = 0;
        const char* s = out.c_str() + at + 1;
        if (sscanf(s, "%u=%u@%d,%d+%d", &id, &cluster, &dx, &dy, &advance) == 5) {
        } else if (sscanf(s, "%u=%u+%d", &id, &cluster, &advance) == 3) {
            dx = dy = 0;
        } else {
            continue;
        }
        glyphs.push_back({id, pen + dx / 100.0, -dy / 100.0});
        pen += advance / 100.0;
    }
    for (size_t i = 1; i < glyphs.size(); ++i) {
        glyphs[i].x -= glyphs[0].x;
        glyphs[i].y -= glyphs[0].y;
    }
    if (!glyphs.empty()) glyphs[0].x = glyphs[0].y = 0;
    return glyphs;
}

// Whether the recorded glyphs hold the word's glyphs in its order, each within a pixel of hb-shape's
// place relative to the word's first glyph.
bool ViewDrew(const std::vector<Glyph>& want) {
    for (size_t start = 0; start + want.size() <= g_recorded.size(); ++start) {
        bool all = true;
        for (size_t i = 0; i < want.size() && all; ++i) {
            const Glyph& g = g_recorded[start + i];
            all = g.id == want[i].id && std::fabs(g.x - g_recorded[start].x - want[i].x) <= 1.0 &&
                  std::fabs(g.y - g_recorded[start].y - want[i].y) <= 1.0;
        }
        if (all) return true;
    }
    return false;
}

struct VerseRef {
    const char* name;
    int book, chapter, verse, readerChapter;
};

std::map<std::string, std::string> AccentedVerses() {
    std::map<std::string, std::string> verses;
    std::ifstream in(std::string(VELLORA_BOOK_SOURCE_DIR) + "/accents.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        if (c != std::string::npos) verses[line.substr(0, c)] = line.substr(c + 1);
    }
    return verses;
}

std::vector<std::string> Words(const std::string& verse) {
    std::vector<std::string> words;
    for (size_t start = 0; start < verse.size();) {
        size_t end = verse.find(' ', start);
        if (end == std::string::npos) end = verse.size();
        if (end > start) words.push_back(verse.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool HasMark(const std::u32string& word) {
    for (char32_t c : word)
        if (MarkCode(c)) return true;
    return false;
}

}   // namespace

// Gen 1:1 and 1:7; 1:2 (qadma and the postpositive pashta on one word); 1:12 (the prepositive telisha
// gedola); 1:21 (the postpositive telisha qetana); 22:2 (the prepositive yetiv); 18:9 (the upper dots).
// Among their words: letters with a vowel and an accent below, and words with meteg and an accent. Each
// line's ink, marks included, stays inside its own line.
TEST(Cantillation, GlyphsStandWhereHarfBuzzPutsThem) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    if (Output("command -v hb-shape").empty()) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";
    const VerseRef verses[] = {{"Gen 1:1", 1, 1, 1, 1},    {"Gen 1:7", 1, 1, 7, 1},    {"Gen 1:2", 1, 1, 2, 1},
                               {"Gen 1:12", 1, 1, 12, 1},  {"Gen 1:21", 1, 1, 21, 1},  {"Gen 22:2", 1, 22, 2, 22},
                               {"Gen 18:9", 1, 18, 9, 18}, {"Exod 20:2", 2, 20, 2, 70}};
    const auto source = AccentedVerses();
    bool metegWithAccent = false, stackedBelow = false;
    for (const char* family : {"Ezra SIL", "Frank Ruehl CLM"}) {
        const std::string file = FontFile(family);
        if (file.empty()) {
            ADD_FAILURE() << family << " is not installed (fonts-sil-ezra, culmus)";
            continue;
        }
        for (int pixels : {24, 48}) {
            for (const VerseRef& v : verses) {
                SCOPED_TRACE(testing::Message() << family << " " << pixels << " px, " << v.name);
                const auto found = source.find(std::to_string(v.book) + "\t" + std::to_string(v.chapter) + "\t" +
                                               std::to_string(v.verse));
                ASSERT_NE(found, source.end());
                AppStateScope scope;
                AppState.Font = FontSettings{};
                for (int i = 0; family[i]; ++i) AppState.Font.FaceName[i] = WCHAR(family[i]);
                AppState.Font.Height = -pixels;
                AppState.Font.FontAsciiBase = kBaseUnicode;
                AppState.ShowCantillation = true;
                AppState.HidePoints = false;
                ViewOnCanvas page(10, 10, 1400, 9000, 400);
                page.view->Chapter = uint16_t(v.readerChapter);
                ASSERT_EQ(LayoutChapter(page.view, LoadChapter(v.readerChapter, nullptr), 1), ViewOk);
                // The verse's first row on top.
                int line = 0, verse = 0, firstRow = 0;
                for (; firstRow < page.view->LineCount; ++firstRow) {
                    const LineEntry& row = page.view->Lines[firstRow];
                    if (row.Hang != 0 && row.Division == DivisionNone && ++verse == v.verse) break;
                    line += (row.Style & StyleExtraLine) ? 2 : 1;
                }
                page.view->FirstLine = uint16_t(line);
                g_recorded.clear();
                PlatformRecordGlyphRuns(RecordRun);
                PaintView(page.view, 1);
                PlatformEndDrawing();
                PlatformRecordGlyphRuns(nullptr);
                EXPECT_EQ(InkBeyondItsLine(page.view, firstRow), "") << "the marks meet the next line's";
                int words = 0;
                for (const std::string& word : Words(found->second)) {
                    std::u32string units;
                    ASSERT_TRUE(CodePointsFromUtf8Strict(word, &units));
                    if (!HasMark(units)) continue;
                    ++words;
                    const std::vector<Glyph> want = HarfBuzzGlyphs(file, pixels, word);
                    ASSERT_FALSE(want.empty()) << word;
                    EXPECT_TRUE(ViewDrew(want)) << "the word " << word << " (" << want.size() << " glyphs)";
                    int marks = 0, below = 0;
                    for (char32_t c : units) {
                        marks += MarkCode(c) ? 1 : 0;
                        below += c == 0x05BD;
                    }
                    metegWithAccent |= below > 0 && marks > below;
                    stackedBelow |= word.find("\u05B0\u0596") != std::string::npos ||
                                    word.find("\u05B4\u0596") != std::string::npos ||
                                    word.find("\u05B8\u0591") != std::string::npos;
                }
                EXPECT_GT(words, 1);
                EXPECT_EQ(g_recordedPixels, pixels);
            }
        }
    }
    EXPECT_TRUE(metegWithAccent) << "no word of the table has meteg and an accent";
    EXPECT_TRUE(stackedBelow) << "no letter of the table has a vowel and an accent below";
}

// Fonts whose mark glyphs are blank, or that have none, are refused; those that draw them are taken.
// "Keter YG" is matched to its bold face, whose marks are blank (its medium face draws them).
TEST(Cantillation, OnlyFontsWithInkDrawTheMarks) {
    struct Case {
        const char* family;
        bool draws;
    } cases[] = {{"Ezra SIL", true},     {"Frank Ruehl CLM", true}, {"FreeSerif", true},
                 {"Shofar", true},       {"DejaVu Sans", false},    {"David CLM", false},
                 {"Hadasim CLM", false}, {"Simple CLM", false},     {"Keter YG", false}};
    int checked = 0;
    for (const Case& c : cases) {
        if (FontFile(c.family).empty() ||
            Output("fc-match -f '%{family}' '" + std::string(c.family) + "'").find(c.family) == std::string::npos)
            continue;   // not installed here
        ++checked;
        const std::u16string face(c.family, c.family + strlen(c.family));
        EXPECT_EQ(FaceInksCharacter(face.c_str(), kProbeMark), c.draws) << c.family;
    }
    EXPECT_GE(checked, 4);
}

// The switch with the real reader: Ctrl+Shift+K shows the marks and keeps the verse read on top; copy then
// gives them (canonically equivalent to the source's verse), and not once they are hidden again. Under a
// legacy placement the item is greyed and its key says why.
TEST(Cantillation, TheSwitchShowsTheMarksAndCopyFollows) {
    if (FontFile("Ezra SIL").empty()) GTEST_SKIP() << "Ezra SIL (fonts-sil-ezra) is not installed";
    ReaderFolder reader("\"FontName\"=\"Ezra SIL\"\n\"FontSize\"=dword:00000018\n\"Lesson\"=dword:00000001\n");
    const DriveResult r = reader.Drive(
        "key Next\nstate\nkey Ctrl+Shift+K\nstate\nmenus\nkey Ctrl+A\nkey Ctrl+C\nclipboard\n"
        "key Escape\nkey Ctrl+Shift+K\nstate\nkey Ctrl+A\nkey Ctrl+C\nclipboard\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string before = StateLine(r.out, 0), shown = StateLine(r.out, 1), hidden = StateLine(r.out, 2);
    EXPECT_NE(StateFieldOf(before, "verse"), "0");
    EXPECT_EQ(StateFieldOf(shown, "verse"), StateFieldOf(before, "verse")) << "the verse read stays on top";
    EXPECT_EQ(StateFieldOf(hidden, "verse"), StateFieldOf(before, "verse"));
    EXPECT_NE(r.out.find("menu: &View/&Cantillation\\tCtrl+Shift+K [checked]"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(reader.reg).find("\"ShowCantillation\"=dword:00000000"), std::string::npos);
    const auto copied = LinesAfter(r.out, "clipboard: ");
    ASSERT_EQ(copied.size(), 2u);
    auto marks = [](const std::string& utf8) {
        int n = 0;
        for (char16_t u : FromUtf8(utf8)) n += MarkCode(u) ? 1 : 0;
        return n;
    };
    EXPECT_GT(marks(copied[0]), 20) << "the first verse's line with its marks";
    EXPECT_EQ(marks(copied[1]), 0) << "hidden marks are not copied";
    if (kBookIsReal) {
        // Every verse of the chapter, one a line after its number, as the source has it (the driver prints
        // the clipboard's line ends as "\\n"; the last line names the verses).
        const auto verses = AccentedVerses();
        const std::u16string text = FromUtf8(copied[0]);
        int verse = 0;
        for (size_t start = 0, end = 0; (end = text.find(u"\\n", start)) != std::u16string::npos; start = end + 2) {
            const std::u16string line = text.substr(start, end - start);
            const std::u16string words = line.substr(line.find(u' ') + 1);
            const std::u16string source = FromUtf8(verses.at("1\t1\t" + std::to_string(++verse)));
            const QString a = QString::fromUtf16(words.data(), qsizetype(words.size()));
            const QString b = QString::fromUtf16(source.data(), qsizetype(source.size()));
            EXPECT_EQ(a.normalized(QString::NormalizationForm_C).toStdString(),
                      b.normalized(QString::NormalizationForm_C).toStdString())
                << "verse " << verse;
        }
        EXPECT_EQ(verse, 31);
    }

    // Hidden points hide the marks too: the letters alone are copied.
    ReaderFolder bare(
        "\"FontName\"=\"Ezra SIL\"\n\"Lesson\"=dword:00000001\n\"HidePoints\"=dword:00000001\n"
        "\"ShowCantillation\"=dword:00000001\n");
    const DriveResult b = bare.Drive("key Ctrl+A\nkey Ctrl+C\nclipboard\nclose\n");
    const auto bareCopy = LinesAfter(b.out, "clipboard: ");
    ASSERT_EQ(bareCopy.size(), 1u) << b.out;
    EXPECT_EQ(marks(bareCopy[0]), 0);
    EXPECT_EQ(bareCopy[0].find("\u05B8"), std::string::npos) << "no qamats either";

    ReaderFolder legacy("\"FontName\"=\"Ezra SIL\"\n\"FontAsciiBase\"=dword:000000e0\n");
    const DriveResult l = legacy.Drive("menus\nkey Ctrl+Shift+K\nclose\n");
    EXPECT_NE(l.out.find("menu: &View/&Cantillation\\tCtrl+Shift+K [unchecked] [grayed]"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("messagebox: Vellora: The cantillation marks are drawn only with the Unicode placement"),
              std::string::npos)
        << l.out;
}

// With the marks shown, a double-clicked word is copied with its marks, and pasted into the Search box it
// finds itself: the search steps over the marks as over the points.
TEST(Cantillation, ACopiedWordWithItsMarksFindsItself) {
    if (FontFile("Ezra SIL").empty()) GTEST_SKIP() << "Ezra SIL (fonts-sil-ezra) is not installed";
    ReaderFolder reader(
        "\"FontName\"=\"Ezra SIL\"\n\"FontSize\"=dword:00000018\n\"Lesson\"=dword:00000001\n"
        "\"ShowCantillation\"=dword:00000001\n");
    const DriveResult r = reader.Drive(
        "doubleclick 300 200\nkey Ctrl+C\nclipboard\nstate\nkey Ctrl+F\nkey Ctrl+V\nkey Return\nstate\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto clipboard = LinesAfter(r.out, "clipboard: ");
    const std::string selected = StateFieldOf(StateLine(r.out, 0), "selection");
    ASSERT_EQ(clipboard.size(), 1u);
    const std::u16string word = FromUtf8(clipboard[0]);
    int marks = 0;
    for (char16_t u : word) marks += MarkCode(u) ? 1 : 0;
    EXPECT_GT(marks, 0) << clipboard[0];
    EXPECT_EQ(word.find(u' '), std::u16string::npos) << clipboard[0];
    const size_t dash = selected.find('-');
    ASSERT_NE(dash, std::string::npos) << selected;
    const int first = std::stoi(selected.substr(0, dash)), last = std::stoi(selected.substr(dash + 1));
    EXPECT_EQ(StateFieldOf(StateLine(r.out, 1), "match"), std::to_string(last) + "-" + std::to_string(first + 1))
        << "the search found the copied word where it was";
    if (kBookIsReal) {
        // The word as the source has it (canonically equivalent), in the verse on the line.
        const std::string verse = StateFieldOf(StateLine(r.out, 1), "verse");
        auto nfc = [](const std::string& utf8) {
            return QString::fromUtf8(utf8.c_str()).normalized(QString::NormalizationForm_C).toStdString();
        };
        const std::string source = " " + nfc(AccentedVerses().at("1\t1\t" + verse)) + " ";
        EXPECT_NE(source.find(" " + nfc(clipboard[0]) + " "), std::string::npos)
            << clipboard[0] << " in verse " << verse;
    }
}

// With the points hidden the page draws the scroll's letters with their upper dots, where HarfBuzz puts
// them on the word scroll.tsv writes (Gen 18:9 אליו, Num 3:39 ואהרן, Deut 29:28 לנו ולבנינו), in a
// reading font and a scribal one; the cantillation switch does not matter.
TEST(Cantillation, ScrollDotsStandWhereHarfBuzzPutsThem) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    if (Output("command -v hb-shape").empty()) GTEST_SKIP() << "hb-shape (libharfbuzz-bin) is not installed";
    const VerseRef verses[] = {{"Gen 18:9", 1, 18, 9, 18}, {"Num 3:39", 4, 3, 39, 120}, {"Deut 29:28", 5, 29, 28, 182}};
    std::map<std::string, std::string> scroll;
    std::ifstream in(std::string(VELLORA_BOOK_SOURCE_DIR) + "/scroll.tsv");
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        if (c != std::string::npos) scroll[line.substr(0, c)] = line.substr(c + 1, line.find('\t', c + 1) - c - 1);
    }
    for (const char* family : {"Ezra SIL", "Stam Ashkenaz CLM"}) {
        const std::string file = FontFile(family);
        if (file.empty()) {
            ADD_FAILURE() << family << " is not installed (fonts-sil-ezra, culmus)";
            continue;
        }
        for (const VerseRef& v : verses) {
            SCOPED_TRACE(testing::Message() << family << ", " << v.name);
            const auto found =
                scroll.find(std::to_string(v.book) + "\t" + std::to_string(v.chapter) + "\t" + std::to_string(v.verse));
            ASSERT_NE(found, scroll.end());
            AppStateScope scope;
            AppState.Font = FontSettings{};
            for (int i = 0; family[i]; ++i) AppState.Font.FaceName[i] = WCHAR(family[i]);
            AppState.Font.Height = -36;
            AppState.Font.FontAsciiBase = kBaseUnicode;
            AppState.ShowCantillation = false;
            AppState.HidePoints = true;
            ViewOnCanvas page(10, 10, 1400, 9000, 400);
            page.view->Chapter = uint16_t(v.readerChapter);
            ASSERT_EQ(LayoutChapter(page.view, LoadChapter(v.readerChapter, nullptr), 1), ViewOk);
            int line = 0, verse = 0;
            for (int r = 0; r < page.view->LineCount; ++r) {
                const LineEntry& row = page.view->Lines[r];
                if (row.Hang != 0 && row.Division == DivisionNone && ++verse == v.verse) break;
                line += (row.Style & StyleExtraLine) ? 2 : 1;
            }
            page.view->FirstLine = uint16_t(line);
            g_recorded.clear();
            PlatformRecordGlyphRuns(RecordRun);
            PaintView(page.view, 1);
            PlatformEndDrawing();
            PlatformRecordGlyphRuns(nullptr);
            int dotted = 0;
            for (const std::string& word : Words(found->second)) {
                if (word.find("\u05C4") == std::string::npos) continue;
                ++dotted;
                const std::vector<Glyph> want = HarfBuzzGlyphs(file, 36, word);
                ASSERT_FALSE(want.empty()) << word;
                EXPECT_TRUE(ViewDrew(want)) << "the word " << word;
            }
            EXPECT_GT(dotted, 0);
        }
    }
}

// The nun hafukha before Num 10:35 and after 10:36 (stored as a bracketed nun): with the points hidden the
// page draws it as the scroll does, the font's own nun mirrored and no brackets, in a reading font and a
// scribal one (which draws U+05C6 blank); with the points shown it stays the bracketed nun.
TEST(Cantillation, NunHafukhaIsTheFontsNunMirrored) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    constexpr int kNum10 = 127;
    for (const char* family : {"Ezra SIL", "Stam Ashkenaz CLM"}) {
        const std::string file = FontFile(family);
        if (file.empty()) {
            ADD_FAILURE() << family << " is not installed (fonts-sil-ezra, culmus)";
            continue;
        }
        const QRawFont raw(QString::fromStdString(file), 36);
        const auto ids = raw.glyphIndexesForString(QStringLiteral(u"\u05E0[]"));
        ASSERT_EQ(ids.size(), 3);
        for (const bool hidden : {true, false}) {
            SCOPED_TRACE(testing::Message() << family << (hidden ? ", points hidden" : ", points shown"));
            AppStateScope scope;
            AppState.Font = FontSettings{};
            for (int i = 0; family[i]; ++i) AppState.Font.FaceName[i] = WCHAR(family[i]);
            AppState.Font.Height = -36;
            AppState.Font.FontAsciiBase = kBaseUnicode;
            AppState.ShowCantillation = false;
            AppState.HidePoints = hidden;
            ViewOnCanvas page(10, 10, 1400, 9000, 400);
            page.view->Chapter = kNum10;
            ASSERT_EQ(LayoutChapter(page.view, LoadChapter(kNum10, nullptr), 1), ViewOk);
            g_recorded.clear();
            PlatformRecordGlyphRuns(RecordRun);
            PaintView(page.view, 1);
            PlatformEndDrawing();
            PlatformRecordGlyphRuns(nullptr);
            int mirrored = 0, brackets = 0;
            for (const Glyph& g : g_recorded) {
                if (g.mirrored) {
                    ++mirrored;
                    EXPECT_EQ(g.id, ids[0]) << "a mirrored glyph other than the nun";
                }
                if (g.id == ids[1] || g.id == ids[2]) ++brackets;
            }
            EXPECT_EQ(mirrored, hidden ? 2 : 0);
            EXPECT_EQ(brackets, hidden ? 0 : 4);
        }
    }
}

// The first start prefers a face that draws the marks over one the preferred order names first, and among
// faces that do not, keeps that order: the fonts are those the run's font configuration is given.
TEST(Cantillation, TheFirstStartPrefersAFaceThatDrawsTheMarks) {
    const struct {
        std::vector<std::string> installed;
        const char* chosen;
    } cases[] = {{{"David CLM", "FreeSerif"}, "\"FreeSerif\""}, {{"David CLM", "DejaVu Sans"}, "\"David CLM\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const std::string dir = MakeTempDir();
        const DriveResult r =
            RunDrive("cancel\nstate\nclose\n", dir + "/registry.reg", dir, FontsOnly(dir, c.installed));
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(StateLine(r.out).find(std::string("font=") + c.chosen + ","), std::string::npos) << StateLine(r.out);
    }
}

// Search and Find All find the same with the marks shown as with them hidden: the same rows, the same
// verse opened and the same match highlighted, and F3 goes on to the same next one.
TEST(Cantillation, SearchFindsTheSameWithTheMarksShown) {
    if (FontFile("Ezra SIL").empty()) GTEST_SKIP() << "Ezra SIL (fonts-sil-ezra) is not installed";
    const std::string word = kBookIsReal ? "\u05D0\u05DC\u05D4\u05D9\u05DD" : "\u05D4";
    const std::string script =
        "key Ctrl+Shift+F\ntype " + word + "\nstate\nkey Down\nkey Return\nstate\nkey F3\nstate\n" +
        "key Escape\nkey Escape\nkey Ctrl+F\ntype " + word + "\nkey Return\nstate\nkey F3\nstate\nmenus\nclose\n";
    std::vector<std::string> found[2];
    for (int shown = 0; shown < 2; ++shown) {
        ReaderFolder reader(
            "\"FontName\"=\"Ezra SIL\"\n\"FontSize\"=dword:00000018\n\"ShowCantillation\"=dword:0000000" +
            std::to_string(shown) + "\n");
        const DriveResult r = reader.Drive(script);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out.find("Cantillation\\tCtrl+Shift+K [checked]") != std::string::npos, shown == 1) << r.out;
        ASSERT_NE(StateLine(r.out, 4), "") << r.out;
        for (int i = 0; i < 5; ++i)
            for (const char* field : {"list", "chapter", "verse", "match"})
                found[shown].push_back(std::string(field) + "=" + StateFieldOf(StateLine(r.out, i), field));
    }
    EXPECT_EQ(found[1], found[0]);
    EXPECT_NE(found[0][0].substr(0, 7), "list=0,") << "the pattern finds something";
    EXPECT_NE(found[0][7], "match=0-0") << "a row opened with its match";
}
