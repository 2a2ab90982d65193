// The scroll's letters, made from the stored verses and the side table of written forms.
#include "book/scroll.h"
#include <cstdlib>
#include <cstring>
#include "book/accents.h"
#include "book/records.h"
#include "book/store.h"
#include "text/bookcode.h"
#include "text/logical.h"
#include "text/marks.h"

namespace {

// A verse is a body record, with or without the extra-line flag, whose second byte is the body
// one. Only these are rewritten for the scroll and counted as verses, here and in ScrollChapter
// and ScrollVerseDots alike.
bool IsVerseRecord(const uint8_t* record) {
    return (RecordStyle(record) & ~StyleExtraLine) == BodyStyle && RecordSecondByte(record) == BodySecondByte;
}

// One word of a verse after its number, as shown, with the stored offset of the separator before it.
struct ShownWord {
    // Bare letter codes, points and accents stripped, with From's reading offsets kept parallel,
    // one per code.
    std::vector<uint8_t> codes;
    std::vector<uint16_t> from;
    // Reading offset of the space or maqaf before the word; the scroll writes a space there either
    // way.
    uint16_t separator;
    bool counted;   // a word of the verse; a nun hafukha standing alone is none
};

bool IsNunHafukha(const std::vector<uint8_t>& codes) {
    return codes.size() == 3 && codes[0] == '[' && codes[1] == LetterCode(u'\u05E0') && codes[2] == ']';
}

// Matches only the word where a written form starts; KetivOfReadWord also matches the later read
// words it covers.
const ScrollKetiv* KetivAt(const ScrollLayer& layer, int chapter, int verse, int word) {
    for (const ScrollKetiv& k : layer.Ketiv)
        if (k.Chapter == chapter && k.Verse == verse && k.Word == word) return &k;
    return nullptr;
}

const uint8_t* RecordAt(const uint8_t* chapter, int index) {
    const uint8_t* r = chapter;
    for (int i = 0; i < index && !IsStreamEnd(r); ++i) r = NextRecord(r);
    return IsStreamEnd(r) ? nullptr : r;
}

// Counts verse records up to `index` and gives that count when the record there is a verse, else
// 0. Past the end it also gives 0. Example: title, verse, verse: index 2 gives 2, index 0 gives 0.
int VerseOfIndex(const uint8_t* chapter, int index) {
    int verse = 0, i = 0;
    for (const uint8_t* r = chapter; !IsStreamEnd(r); r = NextRecord(r), ++i) {
        if (IsVerseRecord(r)) ++verse;
        if (i == index) return IsVerseRecord(r) ? verse : 0;
    }
    return 0;
}

bool IsLetterCode(uint8_t code) { return code >= kFirstLetterCode && code <= kLastTableCode; }

// The reading offsets of a stored verse's letters (its hanging number left out), as the cantillation layer
// counts them.
std::vector<uint16_t> StoredLetterOffsets(const uint8_t* storedText, uint32_t length) {
    // Offsets are in reading order. Everything before the first space is the hanging number and is
    // skipped, so the n-th entry is the letter the mark stream calls n.
    std::vector<uint16_t> out;
    bool number = true;
    for (uint32_t at = 0; at < length; ++at) {
        const uint8_t c = MirroredCode(storedText[length - 1 - at]);
        if (c == ' ') number = false;
        if (!number && IsLetterCode(BareCode(c))) out.push_back(uint16_t(at));
    }
    return out;
}

// The upper dots of one verse's marks, moved to the letters the scroll shows.
std::vector<uint8_t> DotsOfVerse(const uint8_t* storedText, uint32_t length, const ScrollText& shown,
                                 const uint8_t* marks) {
    std::vector<uint8_t> out;
    if (!marks) return out;
    const std::vector<uint16_t> stored = StoredLetterOffsets(storedText, length);
    // The shown letter of each shown code (-1: none), the number and a nun hafukha's brackets left out.
    std::vector<int> shownLetter(shown.Codes.size(), -1);
    int letters = 0;
    bool number = true;
    for (size_t j = 0; j < shown.Codes.size(); ++j) {
        const uint8_t c = shown.Codes[j];
        if (c == ' ') number = false;
        // A letter with '[' just before it and ']' just after it is the nun hafukha itself; it
        // gets no shown-letter index, so the dots count only the scroll's own letters.
        const bool bracketed =
            j > 0 && j + 1 < shown.Codes.size() && shown.Codes[j - 1] == '[' && shown.Codes[j + 1] == ']';
        if (!number && IsLetterCode(c) && !bracketed) shownLetter[j] = letters++;
    }
    MarkReader reader{marks};
    int letter = 0, last = 0;
    WCHAR mark = 0;
    while (reader.Next(&letter, &mark)) {
        // Only upper dots (U+05C4) are kept. A mark on a letter past the stored letters is
        // dropped.
        if (mark != 0x05C4 || letter >= int(stored.size())) continue;
        int at = -1;
        for (size_t j = 0; j < shown.Codes.size() && at < 0; ++j)
            if (shownLetter[j] >= 0 && shown.From[j] == stored[size_t(letter)]) at = shownLetter[j];
        // A letter with no shown code gives -1, and so does any place behind the last one, so both
        // are skipped. The gaps written stay non-negative.
        if (at < last) continue;   // on a letter the scroll writes otherwise
        int gap = at - last;
        // Gaps too wide for one code are first stepped down by skip codes, kMarkSkipLetters
        // letters each, until what is left fits beside the mark.
        for (; gap > kMarkMaxGap; gap -= kMarkSkipLetters) out.push_back(kMarkSkip);
        out.push_back(uint8_t(gap * kMarkCodes + MarkCode(0x05C4)));
        last = at;
    }
    // The closing 0 is added only when some dot was written, so a verse without dots stays empty
    // and ScrollVerseDots hands out nullptr for it.
    if (!out.empty()) out.push_back(0);
    return out;
}

// `place` packs the record index in its high 16 bits and the reading offset in its low 16. A place
// outside a verse record comes back unchanged.
uint32_t MovePlace(const uint8_t* stored, int chapter, uint32_t place, bool toScroll) {
    const int index = int(place >> 16);
    const uint32_t offset = place & 0xFFFF;
    const uint8_t* record = RecordAt(stored, index);
    const int verse = record ? VerseOfIndex(stored, index) : 0;
    if (!verse) return place;
    ScrollText shown;
    ScrollVerseText(RecordText(record), RecordTextLength(record), chapter, verse, BookScrollLayer(), &shown);
    uint32_t moved = 0;
    if (toScroll) {
        while (moved < shown.From.size() && shown.From[moved] < offset) ++moved;
    } else {
        // Back: the shown index's stored offset; past the shown text, the record's end. Example: a
        // 40-code record and shown index 99 give offset 40.
        moved = offset < shown.From.size() ? shown.From[offset] : RecordTextLength(record);
    }
    return uint32_t(index) << 16 | moved;
}

}   // namespace

// After a failure the vectors may still hold the entries read before it. BookScrollLayer empties
// the layer in that case.
bool ParseScrollLayer(const uint8_t* bytes, uint32_t size, ScrollLayer* out) {
    out->Ketiv.clear();
    out->Large.clear();
    if (!bytes || size < 2 || bytes[0] != kScrollFormat) return false;
    for (uint32_t at = 1; at < size;) {
        // A 0 where a chapter belongs ends the table. Running out of bytes before it (the last
        // return) counts as malformed.
        if (bytes[at] == 0) return true;
        if (at + 3 > size) return false;
        const uint8_t chapter = bytes[at], verse = bytes[at + 1], kind = bytes[at + 2];
        at += 3;
        if (kind == kScrollKetiv) {
            if (at + 3 > size) return false;
            ScrollKetiv k{chapter, verse, bytes[at], bytes[at + 1], bytes[at + 2], {}};
            at += 3;
            if (k.Word == 0 || k.ReadWords == 0 || k.Length == 0 || k.Length > kMaxKetivLetters || at + k.Length > size)
                return false;
            memcpy(k.Letters, bytes + at, k.Length);
            at += k.Length;
            out->Ketiv.push_back(k);
        } else if (kind == kScrollLarge) {
            if (at + 2 > size) return false;
            // The large letter's number is big-endian: high byte first.
            out->Large.push_back(ScrollLarge{chapter, verse, uint16_t(bytes[at] << 8 | bytes[at + 1])});
            at += 2;
        } else {
            return false;
        }
    }
    return false;
}

const ScrollLayer& BookScrollLayer() {
    static ScrollLayer layer;
    static bool read = false;
    if (!read) {
        // Set before reading, so a missing or malformed table is read only once and leaves the
        // layer empty for the rest of the run.
        read = true;
        uint32_t size = 0;
        uint8_t* bytes = LoadStoredChapter(ScrollChapterNumber, nullptr, &size);
        if (!ParseScrollLayer(bytes, size, &layer)) layer = ScrollLayer{};
        free(bytes);
    }
    return layer;
}

void ScrollVerseText(const uint8_t* storedText, uint32_t length, int chapter, int verse, const ScrollLayer& layer,
                     ScrollText* out) {
    out->Codes.clear();
    out->From.clear();
    // Reading order: the stored text reversed, brackets turned back.
    std::vector<uint8_t> logical(length);
    // Codes and From grow together, so From[j] is always the stored reading offset of Codes[j].
    for (uint32_t i = 0; i < length; ++i) logical[i] = MirroredCode(storedText[length - 1 - i]);
    uint32_t at = 0;
    for (; at < length && logical[at] != ' '; ++at) {   // the hanging number stays as stored
        out->Codes.push_back(logical[at]);
        out->From.push_back(uint16_t(at));
    }
    std::vector<ShownWord> words;
    while (at < length) {
        ShownWord w{{}, {}, uint16_t(at), true};
        ++at;   // the space or maqaf
        for (; at < length && logical[at] != ' ' && logical[at] != '-'; ++at) {
            const uint8_t c = logical[at];
            if (c == ':' || c == '|') continue;   // no sof pasuq or paseq in a scroll
            const uint8_t bare = BareCode(c);
            if (!bare) continue;
            w.codes.push_back(bare);
            w.from.push_back(uint16_t(at));
        }
        if (w.codes.empty()) continue;   // a paseq standing alone
        w.counted = !IsNunHafukha(w.codes);
        words.push_back(std::move(w));
    }
    int number = 0;
    for (size_t k = 0; k < words.size(); ++k) {
        const ShownWord& w = words[k];
        // Only counted words advance the number, so a nun hafukha standing alone does not shift
        // the ketiv numbering.
        if (w.counted) ++number;
        out->Codes.push_back(' ');
        out->From.push_back(w.separator);
        const ScrollKetiv* ketiv = w.counted ? KetivAt(layer, chapter, verse, number) : nullptr;
        if (!ketiv) {
            out->Codes.insert(out->Codes.end(), w.codes.begin(), w.codes.end());
            out->From.insert(out->From.end(), w.from.begin(), w.from.end());
            continue;
        }
        // The written form stands for the read words it replaces, each letter at the first of them.
        out->Codes.insert(out->Codes.end(), ketiv->Letters, ketiv->Letters + ketiv->Length);
        out->From.insert(out->From.end(), ketiv->Length, w.from.front());
        // The read words a written form covers are skipped, clamped to the words left in the
        // verse. Example: a form for two read words on the last word skips none.
        const size_t skip = std::min(words.size() - 1 - k, size_t(ketiv->ReadWords - 1));
        number += int(skip);
        k += skip;
    }
}

uint8_t* ScrollChapter(const uint8_t* stored, int chapter, const ScrollLayer& layer, uint32_t* size) {
    std::vector<uint8_t> out;
    ScrollText shown;
    int verse = 0;
    const uint8_t* r = stored;
    // Each record is written again as style, second byte, text and a 0. Verse numbers come from
    // counting verse records, as VerseOfIndex counts them.
    for (; !IsStreamEnd(r); r = NextRecord(r)) {
        out.push_back(RecordStyle(r));
        out.push_back(RecordSecondByte(r));
        const uint8_t* text = RecordText(r);
        const uint32_t length = RecordTextLength(r);
        if (!IsVerseRecord(r)) {
            out.insert(out.end(), text, text + length);
        } else {
            ScrollVerseText(text, length, chapter, ++verse, layer, &shown);
            // Reversed and mirrored back to the stored display order.
            for (auto c = shown.Codes.rbegin(); c != shown.Codes.rend(); ++c) out.push_back(MirroredCode(*c));
        }
        out.push_back(0);
    }
    out.insert(out.end(), 3, 0);   // the end of the stream, then the store's two spare zero bytes
    auto* bytes = static_cast<uint8_t*>(malloc(out.size()));
    if (!bytes) return nullptr;
    memcpy(bytes, out.data(), out.size());
    if (size) *size = uint32_t(out.size());
    return bytes;
}

uint32_t ScrollPlaceOfStored(const uint8_t* stored, int chapter, uint32_t place) {
    return MovePlace(stored, chapter, place, true);
}

uint32_t StoredPlaceOfScroll(const uint8_t* stored, int chapter, uint32_t place) {
    return MovePlace(stored, chapter, place, false);
}

const uint8_t* ScrollVerseDots(int chapter, int verse) {
    // One chapter's dots are cached. Every pointer handed out becomes invalid when another chapter
    // is asked for.
    static int kept = 0;
    static std::vector<std::vector<uint8_t>> dots;   // by verse, from 1
    if (chapter != kept) {
        kept = chapter;
        // Slot 0 stays empty so that verses index from 1. When the chapter cannot be loaded, no
        // verse gets dots.
        dots.assign(1, {});
        uint8_t* stored = LoadStoredChapter(chapter, nullptr);
        int v = 0;
        ScrollText shown;
        for (const uint8_t* r = stored; r && !IsStreamEnd(r); r = NextRecord(r)) {
            if (!IsVerseRecord(r)) continue;
            ScrollVerseText(RecordText(r), RecordTextLength(r), chapter, ++v, BookScrollLayer(), &shown);
            dots.push_back(DotsOfVerse(RecordText(r), RecordTextLength(r), shown, ChapterVerseMarks(chapter, v)));
        }
        free(stored);
    }
    if (verse < 1 || size_t(verse) >= dots.size() || dots[size_t(verse)].empty()) return nullptr;
    return dots[size_t(verse)].data();
}

// Splits words as ScrollVerseText does, skipping a lone nun hafukha and words left empty. Each
// word's reading span [from, i) is turned into display order as [length - i, length - from).
// Example: length 20, from 5, i 9 gives [11, 15).
std::vector<std::pair<uint16_t, uint16_t>> ReadWordRanges(const uint8_t* storedText, uint32_t length) {
    std::vector<std::pair<uint16_t, uint16_t>> words;
    auto at = [&](uint32_t i) { return MirroredCode(storedText[length - 1 - i]); };   // reading order
    uint32_t i = 0;
    while (i < length && at(i) != ' ') ++i;   // the hanging number
    while (i < length) {
        const uint32_t from = ++i;
        std::vector<uint8_t> shown;
        for (; i < length && at(i) != ' ' && at(i) != '-'; ++i)
            if (const uint8_t bare = BareCode(at(i)); bare && bare != ':' && bare != '|') shown.push_back(bare);
        if (shown.empty() || IsNunHafukha(shown)) continue;
        words.push_back({uint16_t(length - i), uint16_t(length - from)});
    }
    return words;
}

const ScrollKetiv* KetivOfReadWord(const ScrollLayer& layer, int chapter, int verse, int word) {
    for (const ScrollKetiv& k : layer.Ketiv)
        if (k.Chapter == chapter && k.Verse == verse && word >= k.Word && word < k.Word + k.ReadWords) return &k;
    return nullptr;
}

bool ScrollShown() { return AppState.HidePoints; }
