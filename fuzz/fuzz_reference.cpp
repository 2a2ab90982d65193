// Typed references: any text must be read without touching memory outside it, and what is read must
// name a place the book has (or say what was wrong).
//   byte 0: the current chapter (0 for none, else 1..187); then one unit per byte, drawn from the
//   characters references are made of, so that books and numbers turn up often.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "book/reference.h"
#include "resources/tables.h"

namespace {

const char16_t kAlphabet[] = {
    u'G',   u'e',   u'n',   u'x',   u'o',   u'd',   u'u',   u's',   u'L',   u'v',   u'N',   u'm',   u'b',
    u'D',   u't',   u'.',   u' ',   u':',   u'0',   u'1',   u'2',   u'3',   u'5',   u'9',   u'\'',  u'"',
    0x05F3, 0x05F4, 0x200F, 0x05BC, 0x05B0, 0x05C1, 0x05D0, 0x05D1, 0x05D2, 0x05D4, 0x05D5, 0x05D8, 0x05D9,
    0x05DB, 0x05DC, 0x05DE, 0x05E4, 0x05E7, 0x05E8, 0x05E9, 0x05EA, 0x05D6, 0xFFFD,
};

BookIndex g_index;
bool g_loaded = false;

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_loaded) {
        RegisterProgramResources();
        if (!LoadBookIndex(&g_index)) abort();
        g_loaded = true;
    }
    if (size < 1) return 0;
    const uint16_t current = uint16_t(data[0] % 188);
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text += kAlphabet[data[i] % (sizeof kAlphabet / sizeof kAlphabet[0])];
    ReferenceRec r;
    const ReferenceStatus status = ParseReference(text.c_str(), &g_index, current, &r);
    if (status != r.Status) abort();
    if (status == ReferenceOk) {
        if (r.Message[0] != 0) abort();
        const BookEntry& book = g_index.Books[r.Book];
        if (r.Chapter < book.FirstChapter || r.Chapter >= book.FirstChapter + book.ChapterCount) abort();
        if (r.ChapterInBook != r.Chapter - book.FirstChapter + 1) abort();
        // The verse is checked against the chapter itself.
        ReferenceRec place;
        const ReferenceStatus found = LookUpPlace(r.Chapter, r.Verse, &place);
        if (found != ReferenceOk && found != ReferenceNoVerse) abort();
    } else if (r.Message[0] == 0) {
        abort();
    }
    return 0;
}
