// Find All: one pass over the book with the matcher of find-next. Each chapter the letter pairs do not
// rule out is expanded, searched for all its matches at once and released; what the list and the
// command line show of a verse (its words) is kept in one pool.
#include "search/findall.h"
#include <cstdlib>
#include "book/letter_pairs.h"
#include "book/records.h"
#include "book/portions.h"
#include "book/reference.h"
#include "book/store.h"
#include "core/state.h"
#include "search/matcher.h"
#include "text/bookcode.h"
#include "text/logical.h"

namespace {

// The verse records of one chapter, walked in step with the matches, which come in stream order.
struct ChapterWalk {
    FindAllResult* Result;
    const uint8_t* Text;
    uint16_t Chapter;
    const uint8_t* Record;   // the record the last match lay in, or the first
    uint16_t TextEnd;        // its terminating zero
    uint16_t WordsEnd;       // the end of its words (before the spaces and the verse number)
    uint16_t Verse;          // 0: titles or another record without a verse number
    bool Listed;             // its verse has been added to the result
};

void EnterRecord(ChapterWalk* walk, const uint8_t* record) {
    walk->Record = record;
    const uint16_t first = RecordOffset(walk->Text, RecordText(record));
    walk->TextEnd = uint16_t(first + RecordTextLength(record));
    walk->Verse = VerseOfRecord(record);
    walk->Listed = false;
    walk->WordsEnd = first;
    uint32_t numberLength = 0;
    if (const uint8_t* number = walk->Verse ? HangingWordOf(record, &numberLength) : nullptr) {
        uint16_t end = RecordOffset(walk->Text, number);
        while (end > first && walk->Text[end - 1] == ' ') --end;
        walk->WordsEnd = end;
    }
}

bool TakeMatch(void* context, uint16_t end, int32_t length) {
    auto* walk = static_cast<ChapterWalk*>(context);
    while (end > walk->TextEnd) EnterRecord(walk, NextRecord(walk->Record));
    const uint16_t start = uint16_t(end - length + 1);
    const uint16_t wordsStart = RecordOffset(walk->Text, RecordText(walk->Record));
    // A match in the titles or wholly in the verse number is no match of a verse's words.
    if (walk->Verse == 0 || start >= walk->WordsEnd) return true;
    FindAllResult* result = walk->Result;
    if (!walk->Listed) {
        walk->Listed = true;
        FoundVerse verse{};
        verse.Chapter = walk->Chapter;
        verse.Verse = walk->Verse;
        verse.WordsOffset = wordsStart;
        verse.Words = uint32_t(result->Pool.size());
        verse.WordCount = uint16_t(walk->WordsEnd - wordsStart);
        verse.FirstMatch = uint32_t(result->Matches.size());
        result->Pool.insert(result->Pool.end(), walk->Text + wordsStart, walk->Text + walk->WordsEnd);
        result->Pool.push_back(0);
        result->Verses.push_back(verse);
    }
    result->Matches.push_back({start, uint16_t(end + 1)});
    result->Verses.back().MatchCount++;
    return true;
}

}   // namespace

void FreeExpandedBook(ExpandedBook* book) {
    for (uint8_t*& text : book->Texts) {
        free(text);
        text = nullptr;
    }
}

bool FindAll(const uint8_t* pattern, FindAllResult* result, ExpandedBook* book) {
    *result = FindAllResult{};
    if (IsUnfinishedPattern(pattern)) {
        result->Unfinished = true;
        return true;
    }
    bool complete = true;
    // A chapter without a letter pair that every match holds is passed over unexpanded.
    const LetterPairs* bookPairs = BookLetterPairs();
    const LetterPairs needed = PairsNeeded(pattern);
    for (uint16_t chapter = 1; chapter <= kChapterCount; ++chapter) {
        if (!ChapterMayMatch(bookPairs, chapter, needed)) continue;
        uint32_t size = book ? book->Sizes[chapter] : 0;
        uint8_t* text = book ? book->Texts[chapter] : nullptr;
        if (!text) text = LoadChapter(chapter, nullptr, &size);
        if (!text) {
            complete = false;
            continue;
        }
        if (book) {
            book->Texts[chapter] = text;
            book->Sizes[chapter] = size;
        }
        if (!IsStreamEnd(text)) {
            ChapterWalk walk{};
            walk.Result = result;
            walk.Text = text;
            walk.Chapter = chapter;
            EnterRecord(&walk, text);
            FindEveryMatch(pattern, text, size, TakeMatch, &walk);
        }
        if (!book) free(text);
    }
    return complete;
}

std::vector<FoundGroup> GroupVerses(const FindAllResult& result, const BookIndex* books) {
    std::vector<FoundGroup> groups;
    size_t book = 0, portion = 0;
    bool inPortion = false;
    for (uint32_t i = 0; i < result.Verses.size(); ++i) {
        const FoundVerse& verse = result.Verses[i];
        const int bookId = books ? BookOfChapter(books, verse.Chapter) : -1;
        const int portionId = PortionOfVerse(verse.Chapter, verse.Verse);   // 0: in none
        const bool newBook = groups.empty() || groups[book].Id != bookId;
        if (newBook) {
            book = groups.size();
            groups.push_back({GroupBook, bookId, i, 0, 0});
        }
        if (portionId != 0 && (newBook || !inPortion || groups[portion].Id != portionId)) {
            portion = groups.size();
            groups.push_back({GroupPortion, portionId, i, 0, 0});
        }
        inPortion = portionId != 0;
        for (FoundGroup* g : {&groups[book], inPortion ? &groups[portion] : nullptr}) {
            if (!g) continue;
            g->VerseCount++;
            g->MatchCount += verse.MatchCount;
        }
    }
    return groups;
}

std::u16string VerseReference(const BookIndex* index, uint16_t chapter, uint16_t verse) {
    WCHAR name[kBookNameUnits + 16] = {};
    if (index) DescribeChapter(index, chapter, name, int(std::size(name)));
    WCHAR number[8];
    FormatHebrewNumber(verse, number, 8);
    return std::u16string(name) + u':' + number;
}

std::u16string VerseText(const FindAllResult& result, const FoundVerse& verse) {
    // As the page shows them: the letters alone while the points are hidden.
    std::vector<uint8_t> shown;
    const uint8_t* words = VerseWords(result, verse);
    for (int i = 0; i < verse.WordCount; ++i)
        if (const uint8_t code = ShownCode(words[i])) shown.push_back(code);
    std::u16string out(shown.size() * kLogicalUnitsPerCode + 1, u'\0');
    out.resize(size_t(ToLogicalUnicode(shown.data(), int(shown.size()), true, out.data())));
    return out;
}

std::vector<uint8_t> DisplayCodes(const std::u16string& text) {
    std::vector<uint8_t> codes;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (const uint8_t code = CodeOfUnicode(*it)) codes.push_back(code);
        else if (*it == u' ' || *it == u':') codes.push_back(uint8_t(*it));
    }
    return codes;
}
