// The record streams of the expanded book: chapters (ChapterRecord) and the table of contents (TocRecord).
//
// Chapter stream, from offset 0 of the expanded chapter:
//   style byte (never 0), second byte, BookCode text, zero byte   ... repeated ...   a zero style byte.
// Walk it with:
//   for (const uint8_t* r = chapter; !IsStreamEnd(r); r = NextRecord(r)) { RecordStyle(r), RecordText(r) ... }
// Every reader (layout, search, title box) reaches the same boundaries because a rule's text is empty.
// Positions in a chapter are byte offsets from its first byte (RecordOffset).
//
// Table-of-contents stream:
//   entry word (16-bit little-endian), style byte, indent level, BookCode text (n >= 1), zero byte
//   ... repeated ...   a record whose style byte is 0 (the stored table ends with five zero bytes).
#pragma once
#include <cstdint>
#include <cstring>

// StyleByte bits.
constexpr uint8_t StyleKeyMask = 0x1F;   // font variant key
constexpr uint8_t StyleSmall = 0x02;     // font height x6/8
constexpr uint8_t StyleLarge = 0x04;     // font height x5/4, wins over Small
constexpr uint8_t StyleBold = 0x08;
constexpr uint8_t StyleRightToLeft = 0x10;   // stored in display order, measured with the WidthTable
constexpr uint8_t StyleAlignMask = 0x60;     // 0x00 left, 0x20 right, 0x40 centred, 0x60 left
constexpr uint8_t AlignLeft = 0x00;
constexpr uint8_t AlignRight = 0x20;
constexpr uint8_t AlignCentre = 0x40;
constexpr uint8_t StyleExtraLine = 0x80;   // one blank display line after the record
constexpr uint8_t StyleRuleBits = 0x07;    // all three set: a horizontal rule

// The records every chapter is made of.
constexpr uint8_t FirstTitleStyle = 0xDC;    // the book's name: Large, Bold, RightToLeft, centred, ExtraLine
constexpr uint8_t SecondTitleStyle = 0xD1;   // chapter word and number: RightToLeft, centred, ExtraLine
constexpr uint8_t BodyStyle = 0x31;          // one verse: RightToLeft, right-aligned
constexpr uint8_t BodyStyleParagraphEnd = BodyStyle | StyleExtraLine;   // a verse followed by an open paragraph
constexpr uint8_t BodySecondByte = 64;                                  // hanging word (the verse number), indent 0

inline bool IsRuleRecord(uint8_t style) { return (style & StyleRuleBits) == StyleRuleBits; }
inline uint8_t RecordIndent(uint8_t second) { return second & 0x3F; }    // pixels
inline uint8_t RecordHangCount(uint8_t second) { return second >> 6; }   // 0: no hanging word

inline bool IsStreamEnd(const uint8_t* record) { return record[0] == 0; }
inline uint8_t RecordStyle(const uint8_t* record) { return record[0]; }
inline uint8_t RecordSecondByte(const uint8_t* record) { return record[1]; }
inline const uint8_t* RecordText(const uint8_t* record) { return record + 2; }
inline uint32_t RecordTextLength(const uint8_t* record) {
    return uint32_t(strlen(reinterpret_cast<const char*>(record + 2)));
}
// The record after this one (just past its text's terminator).
inline const uint8_t* NextRecord(const uint8_t* record) { return record + 2 + RecordTextLength(record) + 1; }
inline uint16_t RecordOffset(const uint8_t* chapter, const uint8_t* at) { return uint16_t(at - chapter); }

// What the layout requires of a chapter: a first record, whose text is not empty unless it is a rule.
bool IsWellFormedChapter(const uint8_t* chapter);
// Number of records before the end of the stream.
int CountRecords(const uint8_t* chapter);

// TocRecord.
constexpr uint16_t TocSection = 0x8000;   // a section header
constexpr uint16_t TocChapter = 0x4000;   // a chapter entry; its id is the chapter number
constexpr uint16_t TocIdMask = 0x3FFF;
constexpr uint8_t TocShown = 0x80;                // shown when the outline is first laid out
constexpr uint8_t TocExpanded = 0x40;             // section expanded
constexpr uint8_t TocKeyMask = 0x1F;              // font variant key
constexpr uint16_t BookmarksSectionId = 0x0877;   // reserved for the bookmarks section
constexpr uint32_t TocIndentPixels = 13;          // per indent level
constexpr uint32_t TocRecordOverhead = 5;         // entry word, style, level, terminator

inline bool IsTocEnd(const uint8_t* record) { return record[2] == 0; }
inline uint16_t TocEntryWord(const uint8_t* record) { return uint16_t(record[0] | record[1] << 8); }
inline uint8_t TocStyle(const uint8_t* record) { return record[2]; }
inline uint8_t TocIndentLevel(const uint8_t* record) { return record[3]; }
inline const uint8_t* TocText(const uint8_t* record) { return record + 4; }
inline const uint8_t* NextTocRecord(const uint8_t* record) {
    return record + TocRecordOverhead + strlen(reinterpret_cast<const char*>(record + 4));
}
