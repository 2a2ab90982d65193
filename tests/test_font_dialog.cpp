// The Choose Font dialog: the size list, the switch to Unicode placement for Hebrew faces, the preview,
// what OK and Cancel write, and, through the real program, a Hebrew font chosen and kept across a start.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>
#include <algorithm>
#include <sstream>
#include <regex>
#include <string>
#include <vector>
#include "core/state.h"
#include "dialogs/font.h"
#include "platform/internal.h"
#include "resources/dialog_resources.h"
#include "text/coverage.h"
#include "tests/dialog_steps.h"
#include "support.h"

namespace {

constexpr int kClientWidth = 360, kClientHeight = 480;

FontSettings Record(const std::u16string& face, int32_t height, int32_t base) {
    FontSettings f{};
    std::copy(face.begin(), face.end(), f.FaceName);
    f.Height = height;
    f.FontAsciiBase = base;
    return f;
}

std::vector<std::u16string> ListItems(HWND dialog, int id) {
    std::vector<std::u16string> out;
    LRESULT n = SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::vector<WCHAR> buf(size_t(SendDlgItemMessageW(dialog, id, LB_GETTEXTLEN, WPARAM(i), 0)) + 1);
        SendDlgItemMessageW(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(buf.data()));
        out.emplace_back(buf.data());
    }
    return out;
}

std::u16string Selected(HWND dialog, int id) {
    LRESULT sel = SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0);
    return sel == LB_ERR ? u"" : ListItems(dialog, id)[size_t(sel)];
}

// The checks of the buttons "DOS Hebrew", "ISO Hebrew" and "Unicode".
std::vector<LRESULT> Checks(HWND dialog) {
    std::vector<LRESULT> out;
    for (int id : {IdBase128, IdBase224, IdBase1488}) out.push_back(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
    return out;
}

std::u16string Preview(HWND dialog) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, IdPreviewBox, text, 64);
    return text;
}

std::u16string Letters(int32_t base) {
    std::u16string s;
    for (int i = 26; i >= 0; --i) s += char16_t(base + i);
    return s;
}

LOGFONTW PreviewFont(HWND dialog) {
    LOGFONTW lf{};
    auto font = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(dialog, IdPreviewBox, WM_GETFONT, 0, 0));
    if (font) GetObjectW(font, sizeof lf, &lf);
    return lf;
}

// A face as the enumeration would report it, and its list item.
void AddFace(HWND dialog, const std::u16string& face, BYTE charset, bool listed = true) {
    LOGFONTW lf{};
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    TEXTMETRICW tm{};
    tm.tmCharSet = charset;
    EnumFontsProc(&lf, &tm, 4, reinterpret_cast<LPARAM>(dialog));
    if (listed) SendDlgItemMessageW(dialog, IdFaceList, LB_ADDSTRING, 0, LPARAM(face.c_str()));
}

// What a tap on a list item does: select it, and the list notifies the dialog.
void Pick(HWND dialog, int id, const std::u16string& text) {
    HWND list = GetDlgItem(dialog, id);
    LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_NE(index, LB_ERR);
    SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), LBN_SELCHANGE), LPARAM(list));
}

void TapButton(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    SendMessageW(b, WM_LBUTTONDOWN, 1, MAKELPARAM(2, 2));
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// A face installed on this machine, whatever it is, that can show every encoding of `can` and none of
// `cannot`.
std::u16string InstalledFace(std::vector<int32_t> can, std::vector<int32_t> cannot = {}) {
    struct Search {
        std::vector<int32_t> can, cannot;
        std::u16string found;
    } search{can, cannot, {}};
    auto take = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
        auto* s = reinterpret_cast<Search*>(param);
        for (int32_t base : s->can)
            if (!FaceShowsEncoding(lf->lfFaceName, base)) return 1;
        for (int32_t base : s->cannot)
            if (FaceShowsEncoding(lf->lfFaceName, base)) return 1;
        s->found = lf->lfFaceName;
        return 0;
    };
    HDC dc = GetDC(nullptr);
    EnumFontsW(dc, nullptr, take, reinterpret_cast<LPARAM>(&search));
    ReleaseDC(nullptr, dc);
    return search.found;
}

bool IsInstalled(const std::u16string& face) {
    bool found = false;
    auto take = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
        *reinterpret_cast<bool*>(param) = true;
        return 0;
    };
    HDC dc = GetDC(nullptr);
    EnumFontsW(dc, face.c_str(), take, reinterpret_cast<LPARAM>(&found));
    ReleaseDC(nullptr, dc);
    return found;
}

bool HasEvent(const std::string& start) {
    for (const std::string& e : DialogEvents())
        if (e.rfind(start, 0) == 0) return true;
    return false;
}

class FontDialog : public testing::Test {
protected:
    void SetUp() override {
        RegisterDialogResources();
        main_ = MakeTestMainWindow(kClientWidth, kClientHeight + 40);
        AppState.ClientWidth = kClientWidth;
        AppState.ClientHeight = kClientHeight;
    }
    void TearDown() override {
        DestroyWindow(main_);
        AppState.ClientWidth = AppState.ClientHeight = 0;
        SettleWindows();
    }
    INT_PTR Run(FontSettings& record, std::vector<DialogStep> steps) {
        return RunWithSteps(std::move(steps), [&] { return ShowFontDialog(main_, &record); });
    }
    HWND main_ = nullptr;
};

// The record's height is listed once, in ascending place, when it is not 0, not a fixed size and below
// 72; the list selects it when it is listed.
TEST_F(FontDialog, TheSizeListMergesAndSelectsTheRecordsHeight) {
    const std::vector<std::u16string> fixed = {u"10", u"11", u"12", u"14", u"16", u"18", u"20",
                                               u"22", u"24", u"26", u"28", u"32", u"52", u"72"};
    auto with = [&](const char16_t* h, size_t at) {
        std::vector<std::u16string> v = fixed;
        v.insert(v.begin() + long(at), h);
        return v;
    };
    const struct {
        int32_t height;
        std::vector<std::u16string> items;
        std::u16string selected;
    } cases[] = {
        {13, with(u"13", 3), u"13"}, {12, fixed, u"12"}, {5, with(u"5", 0), u"5"},
        {100, fixed, u""},           {0, fixed, u""},    {71, with(u"71", 13), u"71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        FontSettings record = Record(u"Zz Not Installed", c.height, 1488);
        Run(record, {[&](HWND d) {
                EXPECT_EQ(ListItems(d, IdSizeList), c.items);
                EXPECT_EQ(Selected(d, IdSizeList), c.selected);
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            }});
        EXPECT_EQ(record.Height, c.height);
    }
}

// Only the first enumerated entry of a face counts for the switch to the Unicode placement.
TEST_F(FontDialog, AFaceWhoseFirstEntryIsHebrewSwitchesTheButtonsAndPreviewTo1488) {
    const struct {
        const char* name;
        std::vector<BYTE> charsets;   // the face's entries, in enumeration order
        bool switches;
    } cases[] = {
        {"one Hebrew entry", {HEBREW_CHARSET}, true},
        {"Latin first, then Hebrew", {ANSI_CHARSET, HEBREW_CHARSET}, false},
        {"Hebrew first, then Latin", {HEBREW_CHARSET, ANSI_CHARSET}, true},
        {"Latin only", {ANSI_CHARSET}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontSettings record = Record(u"Zz Not Installed", 0, 224);
        Run(record, {[&](HWND d) {
                EXPECT_EQ(Checks(d), (std::vector<LRESULT>{0, 1, 0}));
                for (size_t i = 0; i < c.charsets.size(); ++i) AddFace(d, u"Zz Test Face", c.charsets[i], i == 0);
                Pick(d, IdFaceList, u"Zz Test Face");
                EXPECT_EQ(Checks(d), c.switches ? (std::vector<LRESULT>{0, 0, 1}) : (std::vector<LRESULT>{0, 1, 0}));
                EXPECT_EQ(Preview(d), Letters(c.switches ? 1488 : 224));
                PostMessageW(d, WM_COMMAND, IDOK, 0);
            }});
        EXPECT_EQ(record.FontAsciiBase, c.switches ? 1488 : 224);
        EXPECT_EQ(std::u16string(record.FaceName), u"Zz Test Face");
    }
}

// "ISO Hebrew" shows units 250 down to 224 in the chosen face and size; picking another size while a Hebrew
// face is chosen puts 1488 back, even after another button was picked.
TEST_F(FontDialog, ButtonsChangeThePreviewAndAnotherSizeBringsBack1488) {
    FontSettings record = Record(u"Zz Not Installed", 0, 1488);
    INT_PTR result = Run(record, {[&](HWND d) {
                             AddFace(d, u"Zz Hebrew", HEBREW_CHARSET);
                             Pick(d, IdFaceList, u"Zz Hebrew");
                             Pick(d, IdSizeList, u"20");
                             TapButton(d, IdBase224);
                             EXPECT_EQ(Checks(d), (std::vector<LRESULT>{0, 1, 0}));
                             EXPECT_EQ(Preview(d), Letters(224));
                             EXPECT_EQ(Preview(d).front(), char16_t(250));
                             LOGFONTW lf = PreviewFont(d);
                             EXPECT_EQ(std::u16string(lf.lfFaceName), u"Zz Hebrew");
                             EXPECT_EQ(lf.lfHeight, 20);
                             Pick(d, IdSizeList, u"22");
                             EXPECT_EQ(Checks(d), (std::vector<LRESULT>{0, 0, 1}));
                             EXPECT_EQ(Preview(d), Letters(1488));
                             EXPECT_EQ(PreviewFont(d).lfHeight, 22);
                             TapButton(d, IdBase128);
                             EXPECT_EQ(Preview(d), Letters(128));
                             TapButton(d, IdBase224);
                             PostMessageW(d, WM_COMMAND, IDOK, 0);
                         }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::u16string(record.FaceName), u"Zz Hebrew");
    EXPECT_EQ(record.Height, 22);
    EXPECT_EQ(record.FontAsciiBase, 224);
}

// A record without a placement gets 1488 when the dialog opens, whatever ends it.
TEST_F(FontDialog, ARecordWithBaseZeroComesBackWith1488OnOkAndOnCancel) {
    for (int ending : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(ending);
        FontSettings record = Record(u"Zz Not Installed", 0, 0);
        INT_PTR result = Run(record, {[&](HWND d) {
                                 EXPECT_EQ(Checks(d), (std::vector<LRESULT>{0, 0, 1}));
                                 EXPECT_EQ(Preview(d), Letters(1488));
                                 PostMessageW(d, WM_COMMAND, WPARAM(ending), 0);
                             }});
        EXPECT_EQ(result, ending);
        EXPECT_EQ(record.FontAsciiBase, 1488);
    }
}

TEST_F(FontDialog, Base97ShowsNoButtonAndIsKeptOnOk) {
    FontSettings record = Record(u"Zz Not Installed", 0, 97);
    Run(record, {[&](HWND d) {
            EXPECT_EQ(Checks(d), (std::vector<LRESULT>{0, 0, 0}));
            EXPECT_EQ(Preview(d), u"{zyxwvutsrqponmlkjihgfedcba");
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        }});
    EXPECT_EQ(record.FontAsciiBase, 97);
}

// The encoding buttons say in words which encoding each is, and each label fits its button beside the
// radio mark; the stored values behind them stay 128, 224 and 1488.
TEST_F(FontDialog, TheEncodingButtonsNameTheirEncodingsWhole) {
    FontSettings record = Record(u"Zz Not Installed", 0, 1488);
    std::vector<std::u16string> labels;
    std::vector<int32_t> stored;
    Run(record, {[&](HWND d) {
            for (int id : {IdBase128, IdBase224, IdBase1488}) {
                HWND button = GetDlgItem(d, id);
                WCHAR text[64] = {};
                GetWindowTextW(button, text, 64);
                labels.push_back(text);
                HDC dc = GetDC(button);
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
                SIZE size{};
                GetTextExtentExPointW(dc, text, int(std::u16string(text).size()), 0, nullptr, nullptr, &size);
                SelectObject(dc, old);
                ReleaseDC(button, dc);
                RECT r{};
                GetClientRect(button, &r);
                EXPECT_LE(size.cx + 24, r.right) << QString::fromUtf16(text).toStdString() << " is cut";
            }
            TapButton(d, IdBase224);
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        }});
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"DOS Hebrew", u"ISO Hebrew", u"Unicode"}));
    EXPECT_EQ(record.FontAsciiBase, 224) << "\"ISO Hebrew\" stores 224";
}

// A face no longer installed and a height above 72 select nothing; OK then changes nothing.
TEST_F(FontDialog, OkWithoutSelectionsChangesNothing) {
    FontSettings record = Record(u"Zz Not Installed", 100, 224);
    Run(record, {[&](HWND d) {
            EXPECT_EQ(Selected(d, IdFaceList), u"");
            EXPECT_EQ(Selected(d, IdSizeList), u"");
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        }});
    EXPECT_EQ(std::u16string(record.FaceName), u"Zz Not Installed");
    EXPECT_EQ(record.Height, 100);
    EXPECT_EQ(record.FontAsciiBase, 224);
}

// With no face chosen yet (the first start) the dialog opens on a good Hebrew face, a preferred one where
// installed, and the offered height nearest a thirtieth of the window, at least 20; they are in the record
// at once, so Cancel keeps them as OK does.
TEST_F(FontDialog, AFirstOpeningChoosesAGoodHebrewFaceAndHeightThatCancelKeeps) {
    if (InstalledFace({1488}).empty()) GTEST_SKIP() << "no font with the Hebrew letters and points installed";
    const struct {
        int clientHeight;
        int32_t height;
    } cases[] = {{480, 20}, {720, 24}, {900, 28}, {1600, 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientHeight);
        AppState.ClientHeight = c.clientHeight;
        FontSettings record = Record(u"", 0, 0);
        std::u16string face, size;
        std::vector<LRESULT> checks;
        INT_PTR result = Run(record, {[&](HWND d) {
                                 face = Selected(d, IdFaceList);
                                 size = Selected(d, IdSizeList);
                                 checks = Checks(d);
                                 PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                             }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_FALSE(face.empty());
        EXPECT_EQ(std::u16string(record.FaceName), face);
        EXPECT_TRUE(FaceShowsEncoding(record.FaceName, 1488));
        if (IsInstalled(u"Ezra SIL")) {
            EXPECT_EQ(face, u"Ezra SIL") << "the first preferred face";
        }
        EXPECT_EQ(record.Height, c.height);
        EXPECT_EQ(size, QString::number(c.height).toStdU16String());
        EXPECT_EQ(record.FontAsciiBase, 1488);
        EXPECT_EQ(checks, (std::vector<LRESULT>{0, 0, 1}));
        EXPECT_FALSE(HasEvent("box:")) << "a good face was found: nothing to install";
    }
}

// A face that cannot show the text in the chosen encoding is marked in the list; chosen, it is refused
// with a message and the list goes back to the font in use, which OK or Cancel then keeps.
TEST_F(FontDialog, AFaceThatCannotShowTheTextIsMarkedAndRefused) {
    const std::u16string hebrew = InstalledFace({1488}), latin = InstalledFace({}, {1488});
    if (hebrew.empty() || latin.empty()) GTEST_SKIP() << "needs a face with Hebrew points and one without Hebrew";
    FontSettings record = Record(hebrew, 24, 1488);
    auto itemData = [](HWND d, const std::u16string& face) {
        HWND list = GetDlgItem(d, IdFaceList);
        Pick(d, IdFaceList, face);
        UpdateWindow(list);   // the list draws the item, and the dialog judges the face
        LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face.c_str()));
        return uintptr_t(SendMessageW(list, LB_GETITEMDATA, WPARAM(index), 0));
    };
    uintptr_t latinData = 0, hebrewData = 0;
    std::u16string afterRefusal;
    INT_PTR result = Run(record, {[&](HWND d) {
                                      latinData = itemData(d, latin);
                                      hebrewData = itemData(d, hebrew);
                                      Pick(d, IdFaceList, latin);
                                      PostMessageW(d, WM_COMMAND, IDOK, 0);
                                  },
                                  [&](HWND d) {
                                      afterRefusal = Selected(d, IdFaceList);
                                      PostMessageW(d, WM_COMMAND, IDOK, 0);
                                  }});
    EXPECT_EQ(latinData & (FaceJudged | FaceShows(1488)), FaceJudged) << "marked";
    EXPECT_EQ(hebrewData & (FaceJudged | FaceShows(1488)), FaceJudged | FaceShows(1488)) << "not marked";
    const std::string refusal = "box: Choose Font: The font \u201C" + QString::fromStdU16String(latin).toStdString() +
                                "\u201D cannot show the Hebrew text";
    EXPECT_TRUE(HasEvent(refusal)) << refusal;
    EXPECT_EQ(afterRefusal, hebrew) << "the list is back on the font in use";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::u16string(record.FaceName), hebrew);
    EXPECT_EQ(record.FontAsciiBase, 1488);
}

// Under the Unicode placement the list marks the faces whose marks have ink, and no other; under a legacy
// placement, where the marks are not drawn, none.
TEST_F(FontDialog, TheFacesThatDrawTheMarksAreMarked) {
    const struct {
        const char16_t* face;
        bool draws;
    } cases[] = {{u"Ezra SIL", true}, {u"Frank Ruehl CLM", true}, {u"David CLM", false}, {u"DejaVu Sans", false}};
    const std::u16string mark = u"  (cantillation)";
    FontSettings record = Record(u"Ezra SIL", 24, 1488);
    std::vector<std::u16string> unicode, legacy;
    Run(record, {[&](HWND d) {
            auto texts = [&](std::vector<std::u16string>* out) {
                HWND list = GetDlgItem(d, IdFaceList);
                for (const auto& c : cases) {
                    const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c.face));
                    out->push_back(index == LB_ERR ? u"" : FaceItemText(d, int(index)));
                }
            };
            texts(&unicode);
            TapButton(d, IdBase224);
            texts(&legacy);
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        }});
    int checked = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!IsInstalled(cases[i].face)) continue;
        ++checked;
        const std::u16string face = cases[i].face;
        EXPECT_EQ(unicode[i], cases[i].draws ? face + mark : face) << QString::fromStdU16String(face).toStdString();
        EXPECT_EQ(legacy[i].find(mark), std::u16string::npos) << QString::fromStdU16String(face).toStdString();
    }
    EXPECT_GE(checked, 3) << "fonts-sil-ezra, culmus and fonts-dejavu-core bring these faces";
}

// A legacy encoding for a face with real Hebrew letters asks first (the default keeps it); for a face
// that only has the legacy letters it does not ask.
TEST_F(FontDialog, ALegacyEncodingForAUnicodeHebrewFaceGetsAWarning) {
    const std::u16string hebrew = InstalledFace({1488, 224}), latin = InstalledFace({224}, {1488});
    if (hebrew.empty() || latin.empty())
        GTEST_SKIP() << "needs a face with Hebrew points and Latin-1, and one with Latin-1 only";
    for (const auto& face : {hebrew, latin}) {
        SCOPED_TRACE(QString::fromStdU16String(face).toStdString());
        FontSettings record = Record(hebrew, 24, 1488);
        INT_PTR result = Run(record, {[&](HWND d) {
                                 Pick(d, IdFaceList, face);
                                 TapButton(d, IdBase224);
                                 PostMessageW(d, WM_COMMAND, IDOK, 0);
                             }});
        EXPECT_EQ(HasEvent("box: Choose Font: The font \u201C" + QString::fromStdU16String(face).toStdString() +
                           "\u201D has real Hebrew letters."),
                  face == hebrew);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(std::u16string(record.FaceName), face);
        EXPECT_EQ(record.FontAsciiBase, 224);
    }
}

// The preview shows the letters and the book's first verse with its points, drawn as the reader draws
// them: in the chosen face, and differently in another encoding.
TEST_F(FontDialog, ThePreviewDrawsTheLettersAndAPointedVerse) {
    const std::u16string hebrew = InstalledFace({1488});
    if (hebrew.empty()) GTEST_SKIP() << "no font with the Hebrew letters and points installed";
    FontSettings record = Record(hebrew, 20, 1488);
    QImage unicode, legacy;
    auto grab = [](HWND d) {
        HWND preview = GetDlgItem(d, IdPreviewBox);
        UpdateWindow(preview);
        return PlatformWindow(preview)->backing.copy();
    };
    Run(record, {[&](HWND d) {
            unicode = grab(d);
            TapButton(d, IdBase224);
            legacy = grab(d);
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        }});
    ASSERT_FALSE(unicode.isNull());
    // Ink in separate bands of rows: the letters, and the verse below a blank line.
    int bands = 0;
    bool inked = false;
    for (int y = 4; y < unicode.height() - 4; ++y) {
        bool row = false;
        for (int x = 4; x < unicode.width() - 4 && !row; ++x) row = qGray(unicode.pixel(x, y)) < 128;
        if (row && !inked) ++bands;
        inked = row;
    }
    EXPECT_GE(bands, 2) << "letters and a verse";
    EXPECT_NE(unicode, legacy) << "the encoding changes what is drawn";
}

// The installed fonts are enumerated at every opening and the list comes out the same; the dialog
// fills the text area.
TEST_F(FontDialog, OpeningTwiceListsTheInstalledFontsTwiceAlike) {
    std::vector<std::u16string> first, second;
    for (auto* list : {&first, &second}) {
        FontSettings record = Record(u"", 0, 1488);
        Run(record, {[&](HWND d) {
                *list = ListItems(d, IdFaceList);
                RECT r{};
                GetWindowRect(d, &r);
                EXPECT_EQ(r.left, 0);
                EXPECT_EQ(r.top, 0);
                EXPECT_EQ(r.right, kClientWidth);
                EXPECT_EQ(r.bottom, kClientHeight);
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            }});
    }
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end(), [](const std::u16string& a, const std::u16string& b) {
        return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) < 0;
    }));
}

// ---- The real program -------------------------------------------------------------------------------

std::string FontField(const std::string& state) {
    std::smatch m;
    return std::regex_search(state, m, std::regex("font=(.*)$")) ? m[1].str() : "<missing>";
}

// A face with the Hebrew letters and points installed on this machine, whatever it is.
std::string SomeHebrewFace() { return QString::fromStdU16String(InstalledFace({1488})).toStdString(); }

// Choosing a Hebrew face and a size re-fonts the reader at once, and the next start has them back.
TEST(FontDialogProgram, AChosenHebrewFontAppliesAtOnceAndSurvivesARestart) {
    std::string face = SomeHebrewFace();
    if (face.empty()) GTEST_SKIP() << "no font with Hebrew letters installed";
    std::string dir = MakeTempDir();
    std::string reg = dir + "/registry.reg";
    WriteFile(reg, RegistryWith("\"FontName\"=\"Zz Not Installed\"\n\"FontSize\"=dword:0000000e\n"
                                "\"FontAsciiBase\"=dword:000000e0\n"));
    DriveResult r = RunDrive("snapshot " + dir + "/before.png\ncommand 40006\nselect 1001 " + face +
                                 "\nselect 1006 26\nok\nstate\nsnapshot " + dir + "/after.png\nclose\n",
                             reg, dir);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("dialog: Choose Font\ndialog closed: Choose Font 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(FontField(StateLine(r.out, 0)), "\"" + face + "\",26,1488");

    QImage before(QString::fromStdString(dir + "/before.png")), after(QString::fromStdString(dir + "/after.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after) << "the text is drawn in the new font";

    DriveResult again = RunDrive("state\nclose\n", reg, dir);
    EXPECT_EQ(FontField(StateLine(again.out, 0)), "\"" + face + "\",26,1488") << again.out;
    EXPECT_EQ(again.out.find("dialog:"), std::string::npos) << "a chosen face opens no dialog at start";
}

}   // namespace
