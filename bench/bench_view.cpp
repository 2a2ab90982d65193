// The reading view's painting against the platform's fastest way to put the same glyphs on the same
// image, and re-laying out after a resize and opening a chapter against one paint, on the longest chapter.
//
// The baseline draws exactly the glyph ids, marks included, at exactly the positions and in the font and
// colour that PaintView drew them (recorded from a first paint), one QPainter::drawGlyphRun per line,
// with one painter that erases the same area first, into an image of the same format and pixel ratio.
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include "bench/bench_env.h"
#include "book/accents.h"
#include "book/records.h"
#include "book/store.h"
#include "core/state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "resources/tables.h"
#include "view/accented.h"
#include "view/view.h"

namespace {

struct ScreenSize {
    int width, height;   // logical pixels
    qreal ratio;         // device pixels per logical pixel
};
constexpr ScreenSize kScreens[] = {{480, 720, 1}, {1920, 1080, 2}, {3840, 2160, 2}};

int32_t LongestChapter() {
    int32_t best = 1;
    uint32_t bestSize = 0;
    for (int32_t n = 1; n <= kChapterCount; n++) {
        uint32_t size = 0;
        uint8_t* text = LoadChapter(n, nullptr, &size);
        if (!text) continue;
        if (size > bestSize) {
            bestSize = size;
            best = n;
        }
        free(text);
    }
    return best;
}

// A screen in memory with the window's image format and pixel ratio, a reading view on all of it.
struct Screen {
    ScreenSize size{};
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    ReadingView* view = nullptr;
};

Screen OpenScreen(ScreenSize size, int32_t chapter) {
    Screen s;
    s.size = size;
    s.bitmap = CreateBitmap(1, 1);
    QImage image(qRound(size.width * size.ratio), qRound(size.height * size.ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(size.ratio);
    image.fill(Qt::white);
    s.bitmap->image = image;
    s.dc = CreateCompatibleDC(nullptr);
    SelectObject(s.dc, s.bitmap);
    const RECT area{0, 0, size.width, size.height};
    s.view = CreateView(s.dc, &area, &AppState.Font, 100);
    if (!s.view || LayoutChapter(s.view, LoadChapter(chapter, nullptr), 1) != ViewOk)
        BenchFailed("the longest chapter could not be laid out");
    s.view->FirstLine = 0;
    return s;
}

void CloseScreen(Screen& s) {
    PlatformEndDrawing();
    FreeView(s.view, 1);
    DeleteDC(s.dc);
    DeleteObject(s.bitmap);
}

void Paint(Screen& s) {
    PaintView(s.view, 1);
    PlatformEndDrawing();   // what the message loop does after a paint: every glyph is on the image
}

// ---- The baseline ---------------------------------------------------------------------------------

struct Line {
    QRawFont font;
    QRgb colour = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};
// A line: one font, one colour, one baseline.
using LineKey = std::tuple<QString, qreal, int, int, QRgb, qreal>;
std::map<LineKey, Line>* g_recording = nullptr;

void Record(const QGlyphRun& run, QRgb colour, const QTransform&) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    QRawFont font = run.rawFont();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        Line& line = (*g_recording)[{font.familyName(), font.pixelSize(), int(font.weight()), int(font.style()), colour,
                                     positions[i].y()}];
        line.font = font;
        line.colour = colour;
        line.glyphs.append(glyphs[i]);
        line.positions.append(positions[i]);
    }
}

struct Baseline {
    std::vector<QGlyphRun> runs;
    std::vector<QColor> colours;
    int glyphs = 0;
    std::string faces;   // the families and pixel sizes drawn, as "Family 20px, ..."
    std::set<std::string> families;
};

Baseline RecordBaseline(Screen& s) {
    std::map<LineKey, Line> lines;
    g_recording = &lines;
    PlatformRecordGlyphRuns(Record);
    Paint(s);
    PlatformRecordGlyphRuns(nullptr);
    g_recording = nullptr;
    Baseline b;
    for (auto& [key, line] : lines) {
        QGlyphRun run;
        run.setRawFont(line.font);
        run.setGlyphIndexes(line.glyphs);
        run.setPositions(line.positions);
        b.runs.push_back(run);
        b.colours.push_back(QColor::fromRgb(line.colour));
        b.glyphs += int(line.glyphs.size());
        const std::string face =
            line.font.familyName().toStdString() + " " + std::to_string(int(line.font.pixelSize())) + "px";
        if (b.faces.find(face) == std::string::npos) b.faces += (b.faces.empty() ? "" : ", ") + face;
        b.families.insert(line.font.familyName().toStdString());
    }
    return b;
}

void PaintBaseline(Screen& s, const Baseline& b) {
    QImage& image = s.bitmap->image;
    QPainter p(&image);
    const TextAreaRec& a = s.view->TextArea;
    p.fillRect(QRect(a.Left, a.Top, a.Width, a.Height), Qt::white);
    for (size_t i = 0; i < b.runs.size(); ++i) {
        p.setPen(b.colours[i]);
        p.drawGlyphRun(QPointF(0, 0), b.runs[i]);
    }
}

// Both drawings of one screen, pixel for pixel: the baseline draws what the view drew.
bool SameImage(Screen& s, const Baseline& b) {
    Paint(s);
    const QImage viewImage = s.bitmap->image.copy();
    PaintBaseline(s, b);
    return viewImage == s.bitmap->image;
}

// The same screen with the cantillation marks and without, in a face that draws them: each side lays its
// screen out with its own setting and paints with it.
void BenchCantillation(int32_t chapter, int onlyWidth) {
    const FontSettings kept = AppState.Font;
    AppState.Font.FaceName[0] = 0;
    const std::u16string face = u"Ezra SIL";
    std::copy(face.begin(), face.end(), AppState.Font.FaceName);
    AppState.Font.FaceName[face.size()] = 0;
    constexpr int kRounds = 41;
    for (const ScreenSize& size : {kScreens[0], kScreens[1]}) {
        if (onlyWidth && size.width != onlyWidth) continue;
        char name[64];
        snprintf(name, sizeof name, "%dx%d@%g", size.width, size.height, size.ratio);
        // The marks are looked up by the view's chapter, which the other screens leave unset.
        auto open = [&](bool marks) {
            AppState.ShowCantillation = marks;
            Screen s = OpenScreen(size, chapter);
            s.view->Chapter = uint16_t(chapter);
            LayoutChapter(s.view, LoadChapter(chapter, nullptr), 1);
            return s;
        };
        Screen plain = open(false);
        Screen marked = open(true);
        if (!ShownVerseMarks(marked.view, NextRecord(NextRecord(marked.view->Text))))
            BenchFailed("the marks are not shown in Ezra SIL (is fonts-sil-ezra installed?)");
        auto paintWith = [](Screen& s, bool marks) {
            AppState.ShowCantillation = marks;
            Paint(s);
        };
        const SideBySide paint = TimeSideBySide(
            kRounds, [&] { paintWith(marked, true); }, [&] { paintWith(plain, false); });
        printf("cantillation %s: paint %.3f ms, without %.3f ms\n", name, 1e3 * paint.a, 1e3 * paint.b);
        ReportFigure(std::string("paint with cantillation / without, ") + name, paint.ratio, 1.5);
        if (size.ratio == 1) {
            auto reopen = [&](Screen& s, bool marks) {
                AppState.ShowCantillation = marks;
                ForgetChapterMarks();   // a chapter opened reads its marks anew
                LayoutChapter(s.view, LoadChapter(chapter, nullptr), 1);
                s.view->FirstLine = 0;
                Paint(s);
            };
            const SideBySide opened = TimeSideBySide(
                kRounds, [&] { reopen(marked, true); }, [&] { reopen(plain, false); });
            ReportFigure(std::string("open chapter with cantillation / without, ") + name, opened.ratio, 2.0);
        }
        CloseScreen(marked);
        CloseScreen(plain);
    }
    AppState.ShowCantillation = false;
    AppState.Font = kept;
}

}   // namespace

int main(int argc, char** argv) {
    MakeBenchFolder();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AppState.Instance = PlatformInit(argc, argv);
    RegisterProgramResources();
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = 1488;
    AppState.Flags = kDefaultFlags;
    // bench_view WIDTH [FACE]: that screen alone, in another face (for profiling); the figures are in kBenchFace.
    const int onlyWidth = argc > 1 ? atoi(argv[1]) : 0;
    const std::string face = argc > 2 ? argv[2] : kBenchFace;
    for (size_t i = 0; i < face.size() && i + 1 < size_t(kFaceNameUnits); ++i)
        AppState.Font.FaceName[i] = char16_t(face[i]);
    const int32_t chapter = LongestChapter();
    printf("longest chapter: %d\n", chapter);

    constexpr int kRounds = 41;
    for (const ScreenSize& size : kScreens) {
        if (onlyWidth && size.width != onlyWidth) continue;
        Screen s = OpenScreen(size, chapter);
        const Baseline baseline = RecordBaseline(s);
        char name[64];
        snprintf(name, sizeof name, "%dx%d@%g", size.width, size.height, size.ratio);
        printf("%s: %d display lines, %d shown, %zu glyph runs of %d glyphs in the baseline\n", name,
               s.view->DisplayLines, s.view->VisibleLines, baseline.runs.size(), baseline.glyphs);
        if (baseline.glyphs == 0) BenchFailed("the view drew no glyphs");
        printf("  font: %s\n", baseline.faces.c_str());
        if (baseline.families != std::set<std::string>{face})
            BenchFailed("the view did not draw in " + face + " alone (is it installed?): " + baseline.faces);
        if (!SameImage(s, baseline))
            BenchFailed(std::string("the baseline does not draw what the view drew at ") + name);

        const SideBySide paint = TimeSideBySide(
            kRounds, [&] { Paint(s); }, [&] { PaintBaseline(s, baseline); });
        printf("  PaintView %.3f ms, baseline %.3f ms\n", 1e3 * paint.a, 1e3 * paint.b);
        ReportFigure(std::string("PaintView / one glyph run per line, ") + name, paint.ratio, 1.5);

        // A resize: the width changes by a few pixels each time, so every line is measured and broken anew.
        int turn = 0;
        const SideBySide resize = TimeSideBySide(
            kRounds,
            [&] {
                ResizeView(s.view, size.width - 8 * (++turn % 2), size.height);
                Paint(s);
            },
            [&] { Paint(s); });
        printf("  resize, lay out and paint %.3f ms, paint %.3f ms\n", 1e3 * resize.a, 1e3 * resize.b);
        ReportFigure(std::string("resize: lay out + paint / paint, ") + name, resize.ratio, 2.0);

        if (size.ratio == 1 && size.width == 480) {
            // What a chapter change does to the view: expand, lay out, start at the top, erase and paint.
            const SideBySide open = TimeSideBySide(
                kRounds,
                [&] {
                    LayoutChapter(s.view, LoadChapter(chapter, nullptr), 1);
                    s.view->FirstLine = 0;
                    Paint(s);
                },
                [&] { Paint(s); });
            ReportFigure(std::string("open chapter / paint, ") + name, open.ratio, 3.0);
        }
        CloseScreen(s);
    }
    BenchCantillation(chapter, onlyWidth);
    return 0;
}
